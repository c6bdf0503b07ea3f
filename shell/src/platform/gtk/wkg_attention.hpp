// Attention for unread messages on Linux: the unread count the page shows in its document title
// (core/policy/unread_count.hpp), or the badge its top document sets through the Badging API
// (core/policy/app_badge.hpp), is the badge on the program's launcher entry, and asks for the user's
// attention when it rises while the window is not focused (the urgency hint on X11, an activation
// request on Wayland, and the launcher entry's urgent mark on both); focusing the window clears
// them. The window's title stays the program's own. A click on one of the page's notifications
// brings the window to the front, with the notification service's activation token.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/policy/app_badge.hpp"
#include "platform/gtk/gtk_launcher_entry.hpp"
#include "platform/gtk/gtk_notifications.hpp"

namespace shell::platform::gtk {

class WkgAttention {
 public:
  WkgAttention(WebKitWebView* view, GtkWindow* window, LauncherEntry& launcher, DesktopNotifications& notifications);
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
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer self);
  static void on_notification_clicked(WebKitNotification*, gpointer window);

  WebKitWebView* view_;
  GtkWindow* window_;
  LauncherEntry* launcher_;
  DesktopNotifications* notifications_;
  // Shows the badge, and asks for attention when it rose while the window is in the background.
  void show(bool rose);

  detail::UnreadBadge badge_;
};

}  // namespace shell::platform::gtk
