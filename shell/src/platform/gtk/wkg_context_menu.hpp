// The context menu of a WebKitGTK web view, as a chat client's: the engine's menu rebuilt from the
// core's answer (core/policy/context_menu_policy.hpp). The browser's navigation items and whatever would
// open a second window go; "Open Link" becomes "Open Link in Browser", which hands the link to the
// system's default handler by the rule for new windows (http, https and mailto, at most one a
// second); the engine's saving items ("Download Linked File", "Save Image As", "Save Video As")
// become the program's own, which save the same address to the download folder as the user's own
// download (WkgDownloads::save_for_user); the rest stays. A page that shows its own menu (it handles
// `contextmenu` and prevents the default) is not asked about: the engine shows nothing of its own then.
// A right-click writes nothing to the log (what a menu offers can be read from the accessibility tree).
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "core/policy/navigation_policy.hpp"

namespace shell::platform {
class Backend;
}

namespace shell::platform::gtk {

class WkgDownloads;

class WkgContextMenu {
 public:
  // `new_windows`: the one limit on what opens outside, shared with the window's navigation.
  // `downloads`: the view's downloads, which outlive the menu.
  WkgContextMenu(WebKitWebView* view, detail::NewWindowLimiter& new_windows, Backend& backend,
                 WkgDownloads& downloads);
  ~WkgContextMenu();
  WkgContextMenu(const WkgContextMenu&) = delete;
  WkgContextMenu& operator=(const WkgContextMenu&) = delete;

 private:
  static gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                                  WebKitHitTestResult* hit, gpointer self);
  void open_in_browser(const std::string& url);

  WebKitWebView* view_;
  detail::NewWindowLimiter* new_windows_;
  Backend* backend_;
  WkgDownloads* downloads_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell::platform::gtk
