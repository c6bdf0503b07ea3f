// The context menu of a chat client: what stays, what goes, what is replaced.
#include <gtest/gtest.h>

#include <vector>

#include "core/policy/context_menu_policy.hpp"

namespace shell::detail {
namespace {

using enum MenuItem;
using Kind = MenuEntry::Kind;

TEST(ContextMenuPolicy, APageWithoutSelection) {
  // What the engine offers on a plain page: all of it is a browser's, none a chat client's.
  const std::vector<MenuItem> items{back, forward, stop, reload, separator, inspect};
  EXPECT_EQ(chat_context_menu(items, false, false), std::vector<MenuEntry>{});
  EXPECT_EQ(chat_context_menu(items, true, false), (std::vector<MenuEntry>{{Kind::stock, 5}}));
}

TEST(ContextMenuPolicy, ALinkOpensInTheBrowserOnly) {
  const std::vector<MenuItem> items{
      open_link, open_link_in_new_window, save_link, copy_link, separator, back, reload, separator, inspect};
  EXPECT_EQ(chat_context_menu(items, false, true),
            (std::vector<MenuEntry>{{Kind::open_in_browser, 0}, {Kind::save, 2}, {Kind::stock, 3}}));
  // A link the browser would not take (javascript:, a custom scheme): no item opens it.
  EXPECT_EQ(chat_context_menu(items, false, false),
            (std::vector<MenuEntry>{{Kind::save, 2}, {Kind::stock, 3}}));
  // Only the "new window" item offered: it becomes the one that opens in the browser.
  const std::vector<MenuItem> only_new_window{copy_link, open_link_in_new_window};
  EXPECT_EQ(chat_context_menu(only_new_window, false, true),
            (std::vector<MenuEntry>{{Kind::stock, 0}, {Kind::open_in_browser, 1}}));
}

TEST(ContextMenuPolicy, ImagesMediaAndFramesOpenNoSecondWindow) {
  const std::vector<MenuItem> items{
      open_image_in_new_window, save_image, copy_image,      copy_image_address, separator,
      open_media_in_new_window, save_media, copy_media_link, media_control,      separator,
      open_frame_in_new_window, other};
  EXPECT_EQ(chat_context_menu(items, false, false), (std::vector<MenuEntry>{{Kind::save, 1},
                                                                            {Kind::stock, 2},
                                                                            {Kind::stock, 3},
                                                                            {Kind::separator, 0},
                                                                            {Kind::save, 6},
                                                                            {Kind::stock, 7},
                                                                            {Kind::stock, 8}}));
}

TEST(ContextMenuPolicy, EditingAndSpellingStay) {
  const std::vector<MenuItem> items{spelling,    spelling,  separator,  spelling,  separator,
                                    undo_redo,   cut,       copy,       paste,     paste_as_plain_text,
                                    delete_text, separator, select_all, separator, text_input,
                                    page_item,   separator, separator,  reload};
  const auto menu = chat_context_menu(items, false, false);
  std::vector<MenuEntry> want;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] == separator) {
      if (i < 14) want.push_back({Kind::separator, 0});
    } else if (items[i] != reload) {
      want.push_back({Kind::stock, i});
    }
  }
  EXPECT_EQ(menu, want);  // the trailing separators before the removed Reload go with it
}

}  // namespace
}  // namespace shell::detail
