// The keys that reload the window's page, and what the web view shows where the page has not painted.
#include <gtest/gtest.h>

#include "core/policy/page_keys.hpp"

namespace shell::detail {
namespace {

// Feeds key presses and page addresses, row by row, to two decision functions and compares the
// value each returns. The key decision depends on the key and three modifier flags, the background
// decision on the address and the window's navigation rules. Neither test needs a window.
TEST(PageKeys, F5AndCtrlRReloadWithShiftBypassingTheCacheAndF6SwitchesTheFocus) {
  struct Case {
    PageKey key;
    bool ctrl, shift, alt;
    KeyAction action;
  };
  // Alt cancels both F5 and Ctrl+R, F6 counts only without Ctrl and Shift, and Ctrl with F5
  // bypasses the cache just as Shift does. An r without Ctrl must give none, or typing the letter
  // into a page would reload it.
  const Case cases[] = {
      {PageKey::f5, false, false, false, KeyAction::reload},
      {PageKey::f5, false, true, false, KeyAction::reload_bypassing_cache},
      {PageKey::f5, true, false, false, KeyAction::reload_bypassing_cache},
      {PageKey::f5, false, false, true, KeyAction::none},
      {PageKey::r, true, false, false, KeyAction::reload},
      {PageKey::r, true, true, false, KeyAction::reload_bypassing_cache},
      {PageKey::r, false, false, false, KeyAction::none},  // typing an r
      {PageKey::r, false, true, false, KeyAction::none},   // typing an R
      {PageKey::r, true, false, true, KeyAction::none},
      {PageKey::f6, false, false, false, KeyAction::switch_focus},
      {PageKey::f6, true, false, false, KeyAction::none},
      {PageKey::f6, false, true, false, KeyAction::none},
      {PageKey::other, true, false, false, KeyAction::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page_key_action(c.key, c.ctrl, c.shift, c.alt), c.action)
        << static_cast<int>(c.key) << c.ctrl << c.shift << c.alt;
  }
}

TEST(PageKeys, TheStartColourIsForTheProgramsOwnPagesAlone) {
  const NavigationRules rules{"https://chat.example", "shell", "localhost"};
  struct Case {
    const char* url;
    PageBackground background;
  };
  const Case cases[] = {
      {"", PageBackground::start_colour},  // before the first document
      {"shell://localhost/offline?url=x", PageBackground::start_colour},
      {"shell://localhost/index.html", PageBackground::start_colour},
      {"https://chat.example/", PageBackground::engine_white},  // the service's pages, as in a browser
      {"https://idp.example/login", PageBackground::engine_white},
      {"shell://localhost:1/", PageBackground::engine_white},
      {"shell://elsewhere/", PageBackground::engine_white},
      {"about:blank", PageBackground::engine_white},
  };
  for (const Case& c : cases) EXPECT_EQ(page_background(rules, c.url), c.background) << c.url;
}

}  // namespace
}  // namespace shell::detail
