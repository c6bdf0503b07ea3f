#include "core/policy/load_failure.hpp"

namespace shell::detail {

std::optional<std::string_view> offline_reason(LoadFailure failure, int http_status) {
  // A response came: whatever it says, the server was reached.
  if (http_status != 0) return std::nullopt;
  switch (failure) {
    case LoadFailure::name_not_resolved:
      return "resolve";
    case LoadFailure::cannot_connect:
      return "refused";
    case LoadFailure::timed_out:
      return "timeout";
    case LoadFailure::certificate:
      return "tls";
    case LoadFailure::disconnected:
    case LoadFailure::unreachable:
    case LoadFailure::connection_reset:
    case LoadFailure::other:  // no response, for whatever reason: said generically
      return "network";
    case LoadFailure::aborted:
    case LoadFailure::canceled:
      break;
  }
  return std::nullopt;
}

}  // namespace shell::detail
