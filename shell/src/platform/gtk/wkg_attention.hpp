// Attention for unread messages on Linux: the unread count the page shows in its document title
// (core/policy/unread_count.hpp), or the badge its top document sets through the Badging API
// (core/policy/app_badge.hpp), is the badge on the program's launcher entry, and asks for the user's
// attention when it rises while the window is not focused (the urgency hint on X11, an activation
// request on Wayland, and the launcher entry's urgent mark on both); focusing the window clears
// them. The window's title stays the program's own. The page's
// notifications are shown by the program itself, as plain text (core/policy/notification_policy.hpp),
// not by the engine; a click on one tells the page and brings the window to the front, and its
// closing by either side is told to the other. Only documents of the window's own origins have a
// say in the badge and the attention.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/policy/app_badge.hpp"
#include "core/policy/navigation_policy.hpp"
#include "platform/gtk/gtk_launcher_entry.hpp"
#include "platform/gtk/gtk_notifications.hpp"

namespace shell::platform::gtk {

class WkgAttention {
 public:
  // `committed_url` tells the address of the document committed in the top frame; the page's icon
  // goes with its notifications when it is of that document's origin (`rules`).
  WkgAttention(WebKitWebView* view, GtkWindow* window, LauncherEntry& launcher,
               DesktopNotifications& notifications, const detail::NavigationRules& rules,
               std::function<std::string()> committed_url);
  ~WkgAttention();
  WkgAttention(const WkgAttention&) = delete;
  WkgAttention& operator=(const WkgAttention&) = delete;

  // The badge the top document set through the Badging API.
  void set_app_badge(const detail::AppBadge& badge);
  // A new top document: the last one's badge goes with it.
  void document_committed();

 private:
  static void on_title(WebKitWebView* view, GParamSpec*, gpointer self);
  bool focused() const;
  void clear();
  // Shows the badge, and asks for attention when it rose while the window is in the background.
  void show(bool rose);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer self);
  static void on_notification_clicked(WebKitNotification*, gpointer window);
  static void on_notification_closed(WebKitNotification* notification, gpointer self);
  std::optional<DesktopNotifications::Image> page_icon() const;

  WebKitWebView* view_;
  GtkWindow* window_;
  LauncherEntry* launcher_;
  DesktopNotifications* notifications_;
  const detail::NavigationRules* rules_;
  std::function<std::string()> committed_url_;
  detail::UnreadBadge badge_;
  // The page's notifications on the desktop (a reference held on each), by the desktop's key.
  std::map<WebKitNotification*, DesktopNotifications::Key> shown_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell::platform::gtk
