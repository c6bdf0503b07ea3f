#include "core/policy/external_scheme.hpp"

#include <string>

#include "weburl/url.hpp"

namespace shell::detail {

bool is_other_programs_scheme(const NavigationRules& rules, std::string_view text) {
  auto url = weburl::parse(text);
  if (!url) return false;
  const std::string_view scheme = url->scheme();
  if (scheme == rules.local_scheme) return false;
  // The web's, the files', those of documents no server answers, and those the engine loads
  // itself (its own pages, source views, its tools): none reaches another program, and each stays
  // with the window's navigation rule.
  static constexpr std::string_view kNotOthers[] = {
      "http",        "https",      "file",   "about",            "data",
      "blob",        "javascript", "ws",     "wss",              "view-source",
      "filesystem",  "chrome",     "edge",   "chrome-extension", "chrome-untrusted",
      "chrome-search", "devtools"};
  for (std::string_view own : kNotOthers) {
    if (scheme == own) return false;
  }
  return true;
}

ExternalScheme decide_external_scheme(const NavigationRules& rules, const ExternalSchemeRequest& request,
                                      NewWindowLimiter& limiter, std::int64_t now_ms) {
  if (!request.user_initiated || request.initiating_origin.empty()) return ExternalScheme::refuse;
  // The engine gives an origin, not an address: only one that is exactly an origin of the window's
  // own counts (nothing with a path, credentials or another spelling of it).
  const std::string as_address = std::string(request.initiating_origin) + "/";
  auto origin = weburl::parse(as_address);
  if (!origin || origin->origin() != request.initiating_origin || !is_home_or_local(rules, as_address))
    return ExternalScheme::refuse;
  return limiter.may_open(request.url, request.user_initiated, now_ms) ? ExternalScheme::open_outside
                                                                       : ExternalScheme::refuse;
}

}  // namespace shell::detail
