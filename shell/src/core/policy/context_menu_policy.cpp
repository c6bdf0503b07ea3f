/*
 * Builds the menu in one pass over the engine's items. fate_of sorts each kind into kept, removed,
 * or replaced by the browser or saving item, and chat_context_menu turns the fates into entries
 * that point back at the engine's items by index.
 */
#include "core/policy/context_menu_policy.hpp"

namespace shell::detail {
namespace {

enum class Fate { keep, remove, open_in_browser, save };

Fate fate_of(MenuItem item, bool developer_extras) {
  switch (item) {
    case MenuItem::open_link:
    case MenuItem::open_link_in_new_window:
      return Fate::open_in_browser;
    case MenuItem::back:
    case MenuItem::forward:
    case MenuItem::stop:
    case MenuItem::reload:
    case MenuItem::open_image_in_new_window:
    case MenuItem::open_frame_in_new_window:
    case MenuItem::open_media_in_new_window:
    case MenuItem::other:
      return Fate::remove;
    case MenuItem::inspect:
      return developer_extras ? Fate::keep : Fate::remove;
    case MenuItem::save_link:
    case MenuItem::save_image:
    case MenuItem::save_media:
      return Fate::save;
    case MenuItem::separator:
    case MenuItem::copy_link:
    case MenuItem::copy_image:
    case MenuItem::copy_image_address:
    case MenuItem::copy_media_link:
    case MenuItem::copy:
    case MenuItem::cut:
    case MenuItem::paste:
    case MenuItem::paste_as_plain_text:
    case MenuItem::delete_text:
    case MenuItem::select_all:
    case MenuItem::undo_redo:
    case MenuItem::spelling:
    case MenuItem::text_input:
    case MenuItem::media_control:
    case MenuItem::page_item:
      return Fate::keep;
  }
  // Reached only by a value outside the enumeration. With no default label above, a compiler that
  // checks enum switches can point out a kind left out.
  return Fate::remove;
}

}  // namespace

std::vector<MenuEntry> chat_context_menu(std::span<const MenuItem> items, bool developer_extras,
                                         bool link_opens_outside) {
  std::vector<MenuEntry> out;
  bool link_offered = false;
  bool separator_due = false;  // a separator stood between the last item kept and the next
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] == MenuItem::separator) {
      // Held back until another item is kept, so none ends the menu. Back, separator, copy,
      // separator, inspect without developer extras comes out as copy alone.
      separator_due = !out.empty();
      continue;
    }
    MenuEntry entry{MenuEntry::Kind::stock, i};
    switch (fate_of(items[i], developer_extras)) {
      case Fate::remove:
        // Goes on to the next item with separator_due untouched: a separator before a removed item
        // still serves the next one kept.
        continue;
      case Fate::open_in_browser:
        if (link_offered || !link_opens_outside) continue;
        link_offered = true;
        entry.kind = MenuEntry::Kind::open_in_browser;
        break;
      case Fate::save:
        entry.kind = MenuEntry::Kind::save;
        break;
      case Fate::keep:
        break;
    }
    if (separator_due) out.push_back({MenuEntry::Kind::separator, 0});
    separator_due = false;
    out.push_back(entry);
  }
  return out;
}

}  // namespace shell::detail
