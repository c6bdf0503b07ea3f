// The keys the program itself answers in a window, before the page sees them: F5 and Ctrl+R reload
// the window's page, Ctrl+Shift+R (and Shift+F5, Ctrl+F5) without the cache, as a browser does, so
// that a stuck web client can always be started again; F6 moves the keyboard's focus between the
// page and the program's own controls above it (its title bar), as a browser's F6 moves between
// the page and its toolbar. Platform-neutral; the backends read their
// key events into this and reload.
#pragma once

#include <string_view>

#include "core/policy/navigation_policy.hpp"

namespace shell::detail {

enum class PageKey { f5, f6, r, other };

enum class KeyAction { none, reload, reload_bypassing_cache, switch_focus };

// `ctrl`, `shift`, `alt`: the modifiers held (Super and the others count as `alt`: any of them
// makes the key the desktop's or the page's, not a reload).
KeyAction page_key_action(PageKey key, bool ctrl, bool shift, bool alt);

// What the web view shows where the page has not painted: the program's start colour for its own
// pages (the local origin) and before the first document (`committed_url` empty), the engine's white for
// every other page, as a browser shows a page without a background of its own.
enum class PageBackground { start_colour, engine_white };
PageBackground page_background(const NavigationRules& rules, std::string_view committed_url);

}  // namespace shell::detail
