// What the program's own strip above a page says while the top frame shows a document of an origin
// other than the window's own (a sign-in page on the way back to the service, say): the page cannot
// draw it, so it cannot lie about where the user is. Platform-neutral; each backend draws it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/policy/navigation_policy.hpp"

namespace shell::detail {

struct OriginStripText {
  std::string origin;       // scheme and host (and a port that is not the scheme's default)
  bool not_secure = false;  // plain http: the strip says "Not secure" before the origin
};

// Nothing for a document of the home or local origin (the window's own); the origin otherwise. An
// address that does not parse, or one with an opaque origin, is named by its scheme alone.
std::optional<OriginStripText> origin_strip_text(const NavigationRules& rules, std::string_view url);

// The strip's label as shown: "Not secure — http://host" or "https://host".
std::string origin_strip_label(const OriginStripText& text);

// The text of the strip's button that loads the window's own page: "Back to <product>".
std::string back_button_label(std::string_view product_name);

// A page script that runs only in documents of the window's own origins: the script's source inside
// a check of the document's address, made at document start before any of the page's own script
// runs. A foreign document of the top frame gets neither the bridge nor the program's page scripts.
std::string only_in_own_origins(const NavigationRules& rules, std::string_view source);

}  // namespace shell::detail
