// The program's own page for a window whose page did not load: how long to wait before the next
// try, and the query that tells the page what failed. Pure text and numbers; the backends show the
// page and keep the timer.
#pragma once

#include <string>
#include <string_view>

namespace shell::detail {

// The wait before the next try, in seconds, after waiting `previous` (0 before the first): 2 s,
// then twice as long each time, up to a minute.
int next_retry_delay_s(int previous);

// "?url=<the failed address>&reason=<why>", every byte of the address but the unreserved ones
// percent-encoded (so the text is also safe inside a quoted HTML attribute). `reason` is one of
// "resolve", "refused", "timeout", "tls", "network", or "crashed" (the engine's processes keep
// ending).
std::string fallback_query(std::string_view url, std::string_view reason);

}  // namespace shell::detail
