/*
 * Maps a key and its modifiers to the program's action, and the committed address to the colour
 * behind an unpainted page, each from its arguments alone.
 */
#include "core/policy/page_keys.hpp"

#include "weburl/url.hpp"

namespace shell::detail {

KeyAction page_key_action(PageKey key, bool ctrl, bool shift, bool alt) {
  if (alt) return KeyAction::none;
  switch (key) {
    case PageKey::f5:
      return ctrl || shift ? KeyAction::reload_bypassing_cache : KeyAction::reload;
    case PageKey::f6:
      return ctrl || shift ? KeyAction::none : KeyAction::switch_focus;
    case PageKey::r:
      if (!ctrl) return KeyAction::none;  // the letter itself is the page's
      return shift ? KeyAction::reload_bypassing_cache : KeyAction::reload;
    case PageKey::other:
      break;
  }
  return KeyAction::none;
}

PageBackground page_background(const NavigationRules& rules, std::string_view committed_url) {
  if (committed_url.empty()) return PageBackground::start_colour;
  auto url = weburl::parse(committed_url);
  // Scheme and host must match exactly and the port be empty, so the local host with :8080 gets
  // the engine's white, as does an address that does not parse.
  const bool local = url && !rules.local_scheme.empty() && url->scheme() == rules.local_scheme &&
                     url->hostname() == rules.local_host && url->port().empty();
  return local ? PageBackground::start_colour : PageBackground::engine_white;
}

}  // namespace shell::detail
