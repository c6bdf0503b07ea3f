// Which failed top-level loads the program's own page stands in for: every one with no HTTP status
// (a failure of the network or of the server's certificate by its own reason, anything else
// generically), but a navigation that turned into a download or was replaced by another one, which
// is no failure of the page. An HTTP error has a page of its own (the service's). With the
// engine's error page off, a failure the program's page does not stand in for would leave a blank
// document.
// Not for: showing the page or timing the tries (core/policy/fallback_page.hpp and the backends).
#pragma once

#include <optional>
#include <string_view>

namespace shell::detail {

// Why a top-level load failed, in the terms the engines report it.
enum class LoadFailure {
  name_not_resolved,
  cannot_connect,  // refused
  timed_out,
  disconnected,  // the network went away
  unreachable,   // no route to the server
  connection_reset,
  certificate,  // the server's certificate did not verify
  aborted,      // the load stopped, for example because it became a download
  canceled,     // another load replaced it
  other,
};

// The reason the program's own page names ("resolve", "refused", "timeout", "tls", "network", the
// last also for any other failure; see fallback_query), or nothing when the program's page is not
// shown for this failure.
// `http_status` is the response's status, 0 when none came back.
std::optional<std::string_view> offline_reason(LoadFailure failure, int http_status);

}  // namespace shell::detail
