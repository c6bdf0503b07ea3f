// Full screen on WebKitGTK: the engine lets any page fill the screen after a click, so a page could
// paint a fake lock screen or system dialog. Here only the service's top document may, right after
// the user pressed in the window (core/policy/navigation_policy.hpp). The engine's request says nothing
// of the element: a refused one is also sent back in the page, so that nothing fills the view, and
// for an allowed one the chain of full-screen elements is followed down through the frames at once
// (and as the document gets there): a frame of another origin anywhere in it is sent back. While the window
// is full screen, the program says for 3 s at the top of the screen how to leave, and Esc always leaves.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/policy/navigation_policy.hpp"

namespace shell::platform::gtk {

class WkgFullscreen {
 public:
  static constexpr const char* kNotice = "Press Esc to leave full screen";

  // `overlay`: where the notice is drawn (over the page); `top_document`: the address of the
  // document committed in the top frame.
  WkgFullscreen(WebKitWebView* view, GtkWindow* window, GtkOverlay* overlay, detail::NavigationRules rules,
                std::function<std::string()> top_document);
  ~WkgFullscreen();
  WkgFullscreen(const WkgFullscreen&) = delete;
  WkgFullscreen& operator=(const WkgFullscreen&) = delete;

 private:
  static gboolean on_press(GtkWidget*, GdkEventButton*, gpointer self);
  static gboolean on_enter(WebKitWebView*, gpointer self);
  static gboolean on_leave(WebKitWebView*, gpointer self);
  static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self);
  void leave();
  void hide_notice();
  void check_the_element();

  WebKitWebView* view_;
  GtkWindow* window_;
  GtkWidget* notice_ = nullptr;
  detail::NavigationRules rules_;
  std::function<std::string()> top_document_;
  gint64 last_press_us_ = -1;
  bool full_ = false;
  guint notice_timer_ = 0;
  guint check_timer_ = 0;
};

}  // namespace shell::platform::gtk
