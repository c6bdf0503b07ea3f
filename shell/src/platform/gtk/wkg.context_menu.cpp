/*
 * Rebuilds the engine's context menu just before it is shown. The handler sorts the engine's items
 * into kinds, lets the policy choose the entries, empties the menu and fills it again. Kept
 * entries reuse the engine's items, while saving and opening a link in the browser become actions
 * of the program. Such an action may run long after the handler has returned, so it carries its
 * own copy of the address and a weak pointer that tells whether the menu object still exists.
 * Saving goes on to WkgDownloads, and a link must pass the new-window rules before it leaves the
 * program.
 */
#include <vector>

#include "core/policy/context_menu_policy.hpp"
#include "core/policy/new_window_policy.hpp"
#include "platform/gtk/gtk_default_handler.hpp"
#include "platform/gtk/wkg_context_menu.hpp"
#include "platform/gtk/wkg_downloads.hpp"
#include "weburl/url.hpp"

namespace shell::platform::gtk {
namespace {

// Separators are told by a call of their own, so they are tested before the stock action is read.
// An action without a case here becomes `other`, which leaves the choice about it to the policy.
detail::MenuItem kind_of(WebKitContextMenuItem* item) {
  using detail::MenuItem;
  if (webkit_context_menu_item_is_separator(item)) return MenuItem::separator;
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
      return MenuItem::back;
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
      return MenuItem::forward;
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
      return MenuItem::stop;
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
      return MenuItem::reload;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
      return MenuItem::open_link;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
      return MenuItem::open_link_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
      return MenuItem::open_image_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
      return MenuItem::open_frame_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
      return MenuItem::open_media_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
      return MenuItem::save_link;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
      return MenuItem::save_image;
    // Video and audio share one kind here, as the policy needs no difference between them.
    // save_target() reads the stock action again to get the right label.
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return MenuItem::save_media;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
      return MenuItem::copy_link;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
      return MenuItem::copy_image;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
      return MenuItem::copy_image_address;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
      return MenuItem::copy_media_link;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      return MenuItem::copy;
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      return MenuItem::cut;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      return MenuItem::paste;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
      return MenuItem::paste_as_plain_text;
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
      return MenuItem::delete_text;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return MenuItem::select_all;
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return MenuItem::spelling;
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU:
    case WEBKIT_CONTEXT_MENU_ACTION_BOLD:
    case WEBKIT_CONTEXT_MENU_ACTION_ITALIC:
    case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_OUTLINE:
      return MenuItem::text_input;
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS:
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP:
    case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE:
      return MenuItem::media_control;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return MenuItem::inspect;
    case WEBKIT_CONTEXT_MENU_ACTION_CUSTOM:
      return MenuItem::page_item;
    default:
      return MenuItem::other;
  }
}

// A missing or unparsable link counts as not openable, and so does a scheme outside these three,
// such as file or javascript.
bool opens_outside(const char* link) {
  if (link == nullptr) return false;
  auto url = weburl::parse(link);
  return url && (url->scheme() == "http" || url->scheme() == "https" || url->scheme() == "mailto");
}

// The address is held as a copy because the hit test result owns the original text and need not
// live until the user picks the item.
struct LinkAction {
  std::weak_ptr<bool> alive;
  WkgContextMenu* menu;
  std::string url;
};

// What the engine's saving item would have saved, and the label of the program's item in its place.
struct SaveTarget {
  const char* url = nullptr;
  const char* label = nullptr;
};

// Both fields stay null for an item that is not one of the four saving actions, and the caller
// then leaves the entry out. The underscore in a label marks the letter of its keyboard mnemonic.
SaveTarget save_target(WebKitContextMenuItem* item, WebKitHitTestResult* hit) {
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
      return {webkit_hit_test_result_get_link_uri(hit), "_Download Linked File"};
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
      return {webkit_hit_test_result_get_image_uri(hit), "Save _Image"};
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
      return {webkit_hit_test_result_get_media_uri(hit), "Save _Video"};
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return {webkit_hit_test_result_get_media_uri(hit), "Save _Audio"};
    default:
      return {};
  }
}

// An item of ours that runs `run` with the menu's address, while the menu is alive.
WebKitContextMenuItem* own_item(const char* name, const char* label, std::weak_ptr<bool> alive,
                                WkgContextMenu* menu, std::string url,
                                void (*run)(WkgContextMenu*, const std::string&)) {
  struct Target {
    LinkAction link;
    void (*run)(WkgContextMenu*, const std::string&);
  };
  // The item is built on an action so that choosing it runs our code and not the engine's. `run`
  // is a plain function pointer, so the lambdas passed in cannot capture anything: all they need
  // must come through their two arguments.
  GSimpleAction* action = g_simple_action_new(name, nullptr);
  g_signal_connect_data(
      action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
        auto* target = static_cast<Target*>(data);
        // The pointer to the menu object is raw. It may be used only while the weak pointer has
        // not expired.
        if (!target->link.alive.expired()) target->run(target->link.menu, target->link.url);
      }),
      new Target{{std::move(alive), menu, std::move(url)}, run},
      [](gpointer data, GClosure*) { delete static_cast<Target*>(data); }, static_cast<GConnectFlags>(0));
  WebKitContextMenuItem* item = webkit_context_menu_item_new_from_gaction(G_ACTION(action), label, nullptr);
  // The item holds its own reference to the action. When the action goes, its closure goes too,
  // and the notifier given above deletes the Target.
  g_object_unref(action);
  return item;
}

}  // namespace

WkgContextMenu::WkgContextMenu(WebKitWebView* view, detail::NewWindowLimiter& new_windows, Backend& backend,
                               WkgDownloads& downloads)
    : view_(view), new_windows_(&new_windows), backend_(&backend), downloads_(&downloads) {
  g_signal_connect(view, "context-menu", G_CALLBACK(&WkgContextMenu::on_context_menu), this);
}

// The view can outlive this object, so its handler must go: it would be called with a dangling
// pointer.
WkgContextMenu::~WkgContextMenu() {
  *alive_ = false;
  g_signal_handlers_disconnect_by_data(view_, this);
}

gboolean WkgContextMenu::on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                                         WebKitHitTestResult* hit, gpointer data) {
  auto* self = static_cast<WkgContextMenu*>(data);
  std::vector<WebKitContextMenuItem*> items;
  std::vector<detail::MenuItem> kinds;
  for (GList* it = webkit_context_menu_get_items(menu); it != nullptr; it = it->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
    // Our reference keeps the item alive when the menu is emptied below. The two vectors run in
    // parallel: entry.index, which the policy counts in `kinds`, picks the matching item in
    // `items`.
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(item)));
    kinds.push_back(kind_of(item));
  }
  // The link stays null when the click was not on one, and opens_outside() then answers false. The
  // open_in_browser entry makes a string of it, so the policy may offer that entry only when it
  // was told true.
  const char* link =
      webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
  const bool extras =
      webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)) != FALSE;
  const auto entries = detail::chat_context_menu(kinds, extras, opens_outside(link));

  // The kinds and the references must have been gathered by now, since this drops the menu's own
  // hold on its items.
  webkit_context_menu_remove_all(menu);
  for (const detail::MenuEntry& entry : entries) {
    switch (entry.kind) {
      case detail::MenuEntry::Kind::stock:
        webkit_context_menu_append(menu, items[entry.index]);
        break;
      case detail::MenuEntry::Kind::separator:
        webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
        break;
      case detail::MenuEntry::Kind::open_in_browser:
        webkit_context_menu_append(
            menu, own_item("open-link-in-browser", "Open Link in _Browser", self->alive_, self, link,
                           [](WkgContextMenu* menu, const std::string& url) { menu->open_in_browser(url); }));
        break;
      case detail::MenuEntry::Kind::save: {
        // The engine's own item would start a download that no page question or Referer vouches
        // for; ours starts it as what it is, the user's choice.
        const SaveTarget target = save_target(items[entry.index], hit);
        // Without an address there is nothing to save, so the entry is dropped instead of being
        // shown without effect.
        if (target.url == nullptr || *target.url == '\0') break;
        webkit_context_menu_append(menu,
                                   own_item("save-to-downloads", target.label, self->alive_, self, target.url,
                                            [](WkgContextMenu* menu, const std::string& url) {
                                              menu->downloads_->save_for_user(url);
                                            }));
        break;
      }
    }
  }
  // Items put back are now held by the menu again. Those left out lose their last reference here,
  // if nobody else has one.
  for (WebKitContextMenuItem* item : items) g_object_unref(item);
  // FALSE lets the engine show the menu as changed here, and TRUE keeps it from showing one.
  return entries.empty() ? TRUE : FALSE;  // nothing to offer: no empty menu
}

void WkgContextMenu::open_in_browser(const std::string& url) {
  // The user's own choice, judged as a request for a new window without popup features.
  detail::NewWindowRequest request{url, "", true, false, 0};
  // The clock gives microseconds and the limiter is fed milliseconds: 1,500,000 becomes 1500. It
  // is monotonic, so a change of the system's date does not disturb the limits.
  const auto now_ms = g_get_monotonic_time() / 1000;
  // The limiter is the one handed to the constructor. Any verdict but open_outside ends the matter
  // without a message to the user.
  if (detail::decide_new_window({}, request, *new_windows_, now_ms) != detail::NewWindow::open_outside)
    return;
  open_in_default_handler(*backend_, url);
}

}  // namespace shell::platform::gtk
