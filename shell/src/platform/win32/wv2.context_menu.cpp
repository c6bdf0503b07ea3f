// The chat client's context menu on WebView2: the engine's own menu, edited before it shows, by the
// core's rule (core/policy/context_menu_policy.hpp): navigation, "Save as", "Print", sharing and
// capture items go, and Inspect unless the developer tools are on; copying, pasting, the spelling
// suggestions and saving an image or link stay; the link items become one "Open Link in Browser"
// of the program's (through the new-window rule). The engine names its items (an English name in
// lower camel case, not a documented list): a name this does not know is removed. Where the
// runtime has no context-menu event (before ICoreWebView2_11), the engine's menu is as it is.
#include <windows.h>

#include <vector>

#include "core/log/page_log.hpp"
#include "core/policy/context_menu_policy.hpp"
#include "core/policy/new_window_policy.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/wv2_webview.hpp"
#include "weburl/url.hpp"

namespace shell::platform::win32 {

using namespace wv2;

namespace {

detail::MenuItem kind_of(ICoreWebView2ContextMenuItem* item) {
  using detail::MenuItem;
  ContextMenuItemKind kind = kContextMenuItemCommand;
  if (SUCCEEDED(item->get_Kind(&kind)) && kind == kContextMenuItemSeparator) return MenuItem::separator;
  if (kind == kContextMenuItemSubmenu) return MenuItem::other;  // nothing here vouches for its items
  CoString name;
  if (FAILED(item->get_Name(name.put()))) return MenuItem::other;
  const std::wstring n = name.get();
  if (n == L"back") return MenuItem::back;
  if (n == L"forward") return MenuItem::forward;
  if (n == L"reload" || n == L"refresh") return MenuItem::reload;
  if (n == L"stop") return MenuItem::stop;
  if (n == L"openLinkInNewWindow" || n == L"openLinkInNewTab") return MenuItem::open_link_in_new_window;
  if (n == L"saveLinkAs") return MenuItem::save_link;
  if (n == L"saveImageAs") return MenuItem::save_image;
  if (n == L"saveVideoAs" || n == L"saveAudioAs" || n == L"saveMediaAs") return MenuItem::save_media;
  if (n == L"copyLinkLocation" || n == L"copyLinkToClipboard" || n == L"copyLinkAddress") return MenuItem::copy_link;
  if (n == L"copyImage") return MenuItem::copy_image;
  if (n == L"copyImageLocation" || n == L"copyImageLink") return MenuItem::copy_image_address;
  if (n == L"copy") return MenuItem::copy;
  if (n == L"cut") return MenuItem::cut;
  if (n == L"paste") return MenuItem::paste;
  if (n == L"pasteAndMatchStyle" || n == L"pasteAsPlainText") return MenuItem::paste_as_plain_text;
  if (n == L"delete") return MenuItem::delete_text;
  if (n == L"selectAll") return MenuItem::select_all;
  if (n == L"undo" || n == L"redo") return MenuItem::undo_redo;
  if (n == L"spellCheck") return MenuItem::spelling;
  if (n == L"emoji") return MenuItem::text_input;
  if (n == L"inspectElement" || n == L"inspect") return MenuItem::inspect;
  if (n == L"custom") return MenuItem::page_item;
  return MenuItem::other;  // saveAs, print, share, webSelect, webCapture, extension, unknown, ...
}

bool opens_outside(const std::string& link) {
  auto url = weburl::parse(link);
  return url && (url->scheme() == "http" || url->scheme() == "https" || url->scheme() == "mailto");
}

}  // namespace

void WebViewHost::watch_context_menu() {
  ComPtr<ICoreWebView2_11> view11;
  if (FAILED(view_->QueryInterface(kIidWebView11, reinterpret_cast<void**>(view11.put()))) || !view11) return;
  std::weak_ptr<bool> alive = alive_;
  auto* handler =
      ContextMenuRequested::make([this, alive](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs* args) {
        if (!alive.expired()) on_context_menu(args);
        return S_OK;
      });
  EventToken token{};
  handler_taken(view11->add_ContextMenuRequested(handler, &token), "the context menu");
  handler->Release();
}

void WebViewHost::on_context_menu(ICoreWebView2ContextMenuRequestedEventArgs* args) {
  ComPtr<ICoreWebView2ContextMenuItemCollection> collection;
  if (FAILED(args->get_MenuItems(collection.put())) || !collection) return;
  UINT32 count = 0;
  collection->get_Count(&count);
  std::vector<ComPtr<ICoreWebView2ContextMenuItem>> items;
  std::vector<detail::MenuItem> kinds;
  for (UINT32 i = 0; i < count; ++i) {
    ComPtr<ICoreWebView2ContextMenuItem> item;
    if (FAILED(collection->GetValueAtIndex(i, item.put())) || !item) continue;
    kinds.push_back(kind_of(item.get()));
    items.push_back(item);
  }
  std::string link;
  ComPtr<ICoreWebView2ContextMenuTarget> target;
  BOOL has_link = FALSE;
  if (SUCCEEDED(args->get_ContextMenuTarget(target.put())) && target &&
      SUCCEEDED(target->get_HasLinkUri(&has_link)) && has_link) {
    CoString uri;
    if (SUCCEEDED(target->get_LinkUri(uri.put()))) link = narrow(uri.get());
  }
  const auto entries = detail::chat_context_menu(kinds, devtools_, opens_outside(link));

  // The collection rebuilt in the rule's order: the engine's own items, its separators (reused in
  // their order), and the program's item in place of the link items.
  for (UINT32 i = count; i > 0; --i) collection->RemoveValueAtIndex(i - 1);
  std::vector<ComPtr<ICoreWebView2ContextMenuItem>> separators;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (kinds[i] == detail::MenuItem::separator) separators.push_back(items[i]);
  std::size_t next_separator = 0;
  UINT32 at = 0;
  for (const detail::MenuEntry& entry : entries) {
    ComPtr<ICoreWebView2ContextMenuItem> item;
    if (entry.kind == detail::MenuEntry::Kind::stock || entry.kind == detail::MenuEntry::Kind::save) {
      // The runtime's own saving items stay: the download they start is judged by the download
      // rule (wv2.downloads.cpp), which asks the user where it cannot tell who started it.
      item = items[entry.index];
    } else if (entry.kind == detail::MenuEntry::Kind::separator) {
      if (next_separator < separators.size()) item = separators[next_separator++];
    } else {
      item = open_in_browser_item(link);
    }
    if (!item || FAILED(collection->InsertValueAtIndex(at, item.get()))) continue;
    ++at;
  }
  // Nothing to offer: no empty menu. (A right-click writes nothing to the log.)
  if (at == 0) args->put_Handled(TRUE);
}

ComPtr<ICoreWebView2ContextMenuItem> WebViewHost::open_in_browser_item(const std::string& link) {
  ComPtr<ICoreWebView2Environment9> environment9;
  if (!environment_ || FAILED(environment_->QueryInterface(kIidEnvironment9,
                                                           reinterpret_cast<void**>(environment9.put()))) ||
      !environment9)
    return {};
  ComPtr<ICoreWebView2ContextMenuItem> item;
  if (FAILED(environment9->CreateContextMenuItem(L"Open Link in &Browser", nullptr, kContextMenuItemCommand,
                                                 item.put())) ||
      !item)
    return {};
  std::weak_ptr<bool> alive = alive_;
  auto* chosen = CustomItemSelected::make([this, alive, link](ICoreWebView2ContextMenuItem*, IUnknown*) {
    if (alive.expired()) return S_OK;
    // The user's own choice, judged as a request for a new window without popup features.
    detail::NewWindowRequest request{link, "", true, false, 0};
    if (detail::decide_new_window({}, request, new_windows_, static_cast<std::int64_t>(GetTickCount64())) ==
        detail::NewWindow::open_outside)
      open_outside(link);
    return S_OK;
  });
  EventToken token{};
  handler_taken(item->add_CustomItemSelected(chosen, &token), "a menu item of its own");
  chosen->Release();
  return item;
}

}  // namespace shell::platform::win32
