// The unread count a hosted web client shows in its document title, as "(3) Inbox" or "(12+) Inbox";
// no count in front means none. Pure text; the backends read titles and show the count.
#pragma once

#include <string_view>

namespace shell::detail {

// The count at the start of `title`: "(n)" or "(n+)" followed by a blank or the end; 0 otherwise.
// Counts above 9999 read as 9999.
int unread_count(std::string_view title);

}  // namespace shell::detail
