// Attention for unread messages on Linux: the unread count the page shows in its document title
// (core/policy/unread_count.hpp) is the badge on the program's launcher entry, and asks for the user's
// attention through the window's urgency hint when it rises while the window is not focused;
// focusing the window clears the hint. The window's title stays the program's own. A click on one
// of the page's notifications brings the window to the front. Only documents of the window's own
// origins have a say in the badge and the attention.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/policy/navigation_policy.hpp"
#include "platform/gtk/gtk_launcher_entry.hpp"

namespace shell::platform::gtk {

class WkgAttention {
 public:
  // `committed_url` tells the address of the document committed in the top frame.
  WkgAttention(WebKitWebView* view, GtkWindow* window, LauncherEntry& launcher, detail::NavigationRules rules,
               std::function<std::string()> committed_url);
  ~WkgAttention();
  WkgAttention(const WkgAttention&) = delete;
  WkgAttention& operator=(const WkgAttention&) = delete;

 private:
  static void on_title(WebKitWebView* view, GParamSpec*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer self);
  static void on_notification_clicked(WebKitNotification*, gpointer window);

  WebKitWebView* view_;
  GtkWindow* window_;
  LauncherEntry* launcher_;
  detail::NavigationRules rules_;
  std::function<std::string()> committed_url_;
  int unread_ = 0;
};

}  // namespace shell::platform::gtk
