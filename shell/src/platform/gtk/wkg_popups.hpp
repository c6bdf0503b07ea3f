// New-window requests of a window's WebKitGTK web view, and the popups they may open: what the core
// decides (core/policy/new_window_policy.hpp) carried out. A popup is a framed GTK window of its own
// (title bar and close button of the system, the page's title), transient for the window, centred
// on it, with the program's origin strip above a web view related to the window's (same profile and
// web process, `window.opener` kept). The engine runs the related view's scripts in such a view,
// whatever content manager it is given: the window's scripts keep out of documents with an opener
// (only_in_the_window, wkg_webview.hpp), and a popup never gets the window's call key
// (wkg_transport.hpp), so no bridge, no page script and no native command there. Its
// top frame goes to https pages only; it launches nothing outside by navigating; its own requests
// for new windows follow the same rule; its downloads follow the window's rule (a WkgDownloads of
// its own); it asks for no permission and no full screen.
//
// The engine tells a request's window features only after the new view is made, and only as the
// new window's properties (core: reported_features): a request the rule would give a popup gets a
// hidden view first, whose navigations are held, and when the engine says it is ready, a popup
// window (features that ask for one) or, without such features, the address outside and the view
// dropped, having loaded nothing. A bare "popup" feature would look like no features at all there,
// so a page script (wkg_popup_features.js, in the window's own documents) gives it a size.
// The asker is named by the request's Referer; a blank popup has none, so it is reserved: shown
// only when the first address it is sent to comes from the window's own origin (the Referer of that
// navigation), dropped when it comes from another or none comes within a few seconds.
//
// A popup closes when its page closes it, when the user closes it, and when the document that
// opened it goes away: the opener's top frame commits another document, the opener closes, or the
// window closes (this object goes). A popup that a same-origin frame opened stays when only that
// frame navigates or is removed: this engine's API (outside the web process) names neither the frame
// that asked nor when a frame's document goes.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/policy/navigation_policy.hpp"
#include "core/policy/new_window_policy.hpp"
#include "platform/gtk/gtk_launcher_entry.hpp"
#include "platform/gtk/gtk_notifications.hpp"
#include "platform/gtk/gtk_origin_strip.hpp"
#include "platform/gtk/wkg_context_menu.hpp"
#include "platform/gtk/wkg_downloads.hpp"

namespace shell::platform {
class Backend;
}

namespace shell::platform::gtk {

class WkgPopups {
 public:
  // `view` and `window`: the window's own web view and GTK window; `rules`: its own origins;
  // `new_windows`: the one limit on what opens outside, shared with the window's navigation.
  WkgPopups(WebKitWebView* view, GtkWindow* window, detail::NavigationRules rules,
            detail::NewWindowLimiter& new_windows, Backend& backend, DesktopNotifications& notifications,
            LauncherEntry& launcher);
  ~WkgPopups();
  WkgPopups(const WkgPopups&) = delete;
  WkgPopups& operator=(const WkgPopups&) = delete;

  // The popups open now (made and not yet closed, shown or about to be).
  // The popups shown or on their way to show: the slots taken (a reserved one takes none).
  [[nodiscard]] std::size_t count() const {
    return static_cast<std::size_t>(
        std::count_if(popups_.begin(), popups_.end(), [](const auto& popup) { return !popup->reserved; }));
  }

 private:
  struct Popup {
    WebKitWebView* view = nullptr;    // a reference is held
    WebKitWebView* opener = nullptr;  // the window's view or another popup's
    std::string url;                  // the address asked for
    bool user_gesture = false;
    bool reserved = false;  // blank, of an asker not yet known: hidden until a sender of its own origin
    guint reserve_timeout = 0;
    std::optional<detail::RequestedFeatures> features;  // known once the engine says the view is ready
    GtkWidget* window = nullptr;                        // made once it is ready and not reserved
    WebKitPolicyDecision* held = nullptr;  // its first navigation, held until it is known to be a popup
    std::unique_ptr<GtkOriginStrip> strip;
    std::unique_ptr<WkgDownloads> downloads;
    std::unique_ptr<WkgContextMenu> menu;
    // Lets go of the window and the view (and what watches them).
    void destroy(WkgPopups* owner);
    // Refuses the held navigation, if any.
    void drop_held();
  };

  static GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction* action, gpointer self);
  static void on_ready(WebKitWebView* view, gpointer self);
  static void on_close(WebKitWebView* view, gpointer self);
  static gboolean on_delete(GtkWidget* window, GdkEvent*, gpointer self);
  static void on_opener_load(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_popup_load(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_title(WebKitWebView* view, GParamSpec*, gpointer self);
  static gboolean on_decide(WebKitWebView* view, WebKitPolicyDecision* decision,
                            WebKitPolicyDecisionType type, gpointer self);
  static gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);
  static gboolean on_fullscreen(WebKitWebView*, gpointer self);
  static void on_crashed(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer self);

  Popup* find(WebKitWebView* view);
  // Makes the popup's window and shows it.
  void show(Popup& popup, const detail::RequestedFeatures& features);
  // Closes the popup of `view` and every popup it opened.
  void close(WebKitWebView* view, const char* why);
  // Closes the popups that the document now in `opener` did not open (all of `opener`'s).
  void close_opened_by(WebKitWebView* opener, const char* why);
  void open_outside(const std::string& url);

  WebKitWebView* view_;
  GtkWindow* window_;
  detail::NavigationRules rules_;
  detail::NewWindowLimiter* new_windows_;
  Backend* backend_;
  DesktopNotifications* notifications_;
  LauncherEntry* launcher_;
  std::vector<std::unique_ptr<Popup>> popups_;
  std::vector<std::unique_ptr<Popup>> dying_;  // closed, destroyed once the engine's signal has returned
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell::platform::gtk
