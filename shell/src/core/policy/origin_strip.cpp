#include "core/policy/origin_strip.hpp"

#include <nlohmann/json.hpp>

#include "weburl/url.hpp"

namespace shell::detail {

std::optional<OriginStripText> origin_strip_text(const NavigationRules& rules, std::string_view text) {
  if (is_home_or_local(rules, text)) return std::nullopt;
  auto url = weburl::parse(text);
  if (!url) return OriginStripText{"an unknown address", false};
  const std::string& scheme = url->scheme();
  if (scheme != "http" && scheme != "https") return OriginStripText{scheme + ":", false};
  return OriginStripText{url->origin(), scheme == "http"};
}

std::string origin_strip_label(const OriginStripText& text) {
  return text.not_secure ? "Not secure \u2014 " + text.origin : text.origin;
}

std::string back_button_label(std::string_view product_name) {
  return "Back to " + std::string(product_name.empty() ? std::string_view("the app") : product_name);
}

std::string only_in_own_origins(const NavigationRules& rules, std::string_view source) {
  nlohmann::json origins = nlohmann::json::array();
  if (!rules.home_origin.empty()) origins.push_back(rules.home_origin);
  if (!rules.local_scheme.empty()) origins.push_back(rules.local_scheme + "://" + rules.local_host);
  // location.protocol and location.host give "shell://localhost" for the shell's own scheme too,
  // where location.origin may be "null"; nothing of the page has run yet to change them.
  std::string out =
      "if (" + origins.dump() + ".indexOf(location.protocol + '//' + location.host) !== -1) {\n";
  out += source;
  out += "\n}\n";
  return out;
}

}  // namespace shell::detail
