// The unread count a hosted web client shows in its document title, as "(3) Inbox" or "(12+) Inbox";
// no count in front means none. Pure text; the backends read titles and show the count.
#pragma once

#include <optional>
#include <string_view>

#include "core/policy/navigation_policy.hpp"

namespace shell::detail {

// The count at the start of `title`: "(n)" or "(n+)" followed by a blank or the end; 0 otherwise.
// Counts above 9999 read as 9999.
int unread_count(std::string_view title);

// The count the title of the top document at `document_url` tells the window; nothing (the badge
// and the attention stay as they are) when that document is not of the window's own origins: a
// foreign page, reached through an open redirect say, has no say in them.
std::optional<int> unread_count_of(const NavigationRules& rules, std::string_view document_url,
                                   std::string_view title);

}  // namespace shell::detail
