// Attention for unread messages on Linux: the unread count the page shows in its document title
// (core/unread_count.hpp) asks for the user's attention through the window's urgency hint when it
// rises while the window is not focused; focusing the window clears the hint. The window's title
// stays the program's own.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace shell::platform::gtk {

class WkgAttention {
 public:
  WkgAttention(WebKitWebView* view, GtkWindow* window);
  ~WkgAttention();
  WkgAttention(const WkgAttention&) = delete;
  WkgAttention& operator=(const WkgAttention&) = delete;

 private:
  static void on_title(WebKitWebView* view, GParamSpec*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);

  WebKitWebView* view_;
  GtkWindow* window_;
  int unread_ = 0;
};

}  // namespace shell::platform::gtk
