// Which failed top-level loads the program's own page stands in for. Only failures of the network
// or of the server's certificate, and only when no HTTP status came back: an HTTP error has a
// page of its own (the service's), a navigation that turned into a download or was replaced by
// another one is no failure of the page, and the page the engine shows for anything else stays.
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

// The reason the program's own page names ("resolve", "refused", "timeout", "tls", "network"; see
// fallback_query), or nothing when the program's page is not shown for this failure.
// `http_status` is the response's status, 0 when none came back.
std::optional<std::string_view> offline_reason(LoadFailure failure, int http_status);

}  // namespace shell::detail
