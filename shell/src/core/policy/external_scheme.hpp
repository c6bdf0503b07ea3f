// What a page's navigation to a scheme the system hands to another program (mailto:, an app's
// own protocol) may open, where the engine asks before launching anything. Pure decision; the
// backend always stops the engine's own launch (and its own question) and opens what this allows
// through the system's default handler. Not for: web addresses (navigation_policy.hpp) or what of
// a mail link is handed on (mailto.hpp, which the backend applies to what this allows).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/policy/navigation_policy.hpp"

namespace shell::detail {

struct ExternalSchemeRequest {
  std::string_view url;
  // The origin of the document that started it, as the engine says (empty when none: the
  // program's own navigation).
  std::string_view initiating_origin;
  bool user_initiated = false;
};

enum class ExternalScheme {
  open_outside,  // the system's default handler opens it (a mail link reduced by mailto.hpp)
  refuse,        // nothing opens (one log line)
};

// Whether a top-level navigation to `url` is one the engine hands to another program rather than
// loading it: any scheme but the web's (http, https), the window's local one, file and those of
// documents no server answers (about, data, blob). An engine that asks about launching (with who
// asked) may be let go on to that question; one that does not must refuse such a navigation.
bool is_other_programs_scheme(const NavigationRules& rules, std::string_view url);

// Opens only what a user's press in a document of the window's own origins (the home or the local
// origin) started, and only an address the program hands outside at all (a mail link here: the
// same rule and the same limit of one a second as a link that asks for a new window, `limiter`).
ExternalScheme decide_external_scheme(const NavigationRules& rules, const ExternalSchemeRequest& request,
                                      NewWindowLimiter& limiter, std::int64_t now_ms);

}  // namespace shell::detail
