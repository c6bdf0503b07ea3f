// The context menu of a chat client: which of the engine's own items stay, which go, and which are
// replaced. A browser's navigation items (Back, Forward, Stop, Reload) and anything that opens a
// second window of the program go; "Open Link" becomes "Open Link in Browser" (the system's default
// handler, by the rule for new windows); the engine's saving items become the program's own, which
// save to the download folder as the user's own download (the engine's would be judged as the
// page's, and refused); copying, pasting, spelling and the page's own items stay; the inspector only where
// developer extras are on. Each backend names its engine's items by these kinds and rebuilds its menu from
// the answer. Not for: a page that shows its own menu (the engine does not ask then), what the replaced item
// does.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace shell::detail {

enum class MenuItem {
  separator,
  back,
  forward,
  stop,
  reload,
  open_link,
  open_link_in_new_window,
  open_image_in_new_window,
  open_frame_in_new_window,
  open_media_in_new_window,  // a video or audio element's source
  save_link,                 // replaced by the program's own saving item
  save_image,
  save_media,
  copy_link,
  copy_image,
  copy_image_address,
  copy_media_link,
  copy,
  cut,
  paste,
  paste_as_plain_text,
  delete_text,
  select_all,
  undo_redo,
  spelling,       // a suggestion, "ignore", "learn", "no guesses"
  text_input,     // input methods, Unicode and emoji insertion, font and style of editable text
  media_control,  // play, pause, mute, loop, controls, full screen of a media element
  inspect,
  page_item,  // an item the page or the program added
  other,      // anything else the engine offers: removed, since nothing here vouches for it
};

struct MenuEntry {
  enum class Kind {
    stock,            // the engine's item at `index`, as it is
    separator,        // a separator
    open_in_browser,  // "Open Link in Browser", in place of the link items at `index`
    save,             // the program's own item in place of the engine's saving item at `index`: it
                      // saves the same link, image or media to the download folder as the user's
  };
  Kind kind = Kind::stock;
  std::size_t index = 0;
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// The menu to show for the engine's `items`, in their order: what stays, and one "Open Link in
// Browser" where the first link-opening item was (only when `link_opens_outside`: the link is an
// http, https or mailto address). Separators are kept only between items, never two in a row.
std::vector<MenuEntry> chat_context_menu(std::span<const MenuItem> items, bool developer_extras,
                                         bool link_opens_outside);

}  // namespace shell::detail
