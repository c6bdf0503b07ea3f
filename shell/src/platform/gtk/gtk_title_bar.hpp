// The program's own thin title bar above the page, for documents of the window's own origins that
// have no header of their own to carry the window controls (core/policy/title_bar_policy.hpp
// decides when): the window's title, a press and drag moves the window, a double click maximises or
// restores it, and three buttons minimise, maximise or restore, and close it. Drawn natively, in the
// colours the program gives; the buttons are named for screen readers, and F6 brings the keyboard
// to them (the window answers F6, see core/policy/page_keys.hpp).
//
// Whether the document shows the header is told by the shell's own script in its isolated world
// (the page cannot post there); it is believed for whether to show the bar and nothing else, and
// only with this view's key: a popup's view runs the same script on the same handler.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/policy/navigation_policy.hpp"
#include "core/policy/title_bar_policy.hpp"
#include "shell/app.hpp"

namespace shell::platform::gtk {

class GtkTitleBar {
 public:
  // `close`: what the close button does (the window's own close request).
  GtkTitleBar(const OwnTitleBar& bar, WebKitWebView* view, GtkWindow* window, detail::NavigationRules rules,
              std::function<void()> close);
  ~GtkTitleBar();
  GtkTitleBar(const GtkTitleBar&) = delete;
  GtkTitleBar& operator=(const GtkTitleBar&) = delete;

  [[nodiscard]] GtkWidget* widget() const { return box_; }
  // A new document has committed in the top frame.
  void committed(const std::string& url);
  [[nodiscard]] bool shown() const { return shown_; }
  // Gives the keyboard's focus to the bar's first button (false when the bar is hidden).
  bool take_focus();
  [[nodiscard]] bool has_focus() const;

 private:
  static void on_presence(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static void on_title(GtkWindow*, GParamSpec*, gpointer self);
  // Starts (again) the wait after which a document still loading counts as settled.
  void wait_for(guint ms, bool finished);
  void apply();

  WebKitWebView* view_;
  WebKitUserContentManager* content_;
  GtkWindow* window_;
  detail::NavigationRules rules_;
  std::function<void()> close_;
  detail::TitleBarState state_;
  std::string key_;           // this view's, that the header's reports carry (wkg_view_key.hpp)
  GtkWidget* box_ = nullptr;  // an event box (presses move the window) around the row
  GtkWidget* title_ = nullptr;
  GtkWidget* minimize_ = nullptr;
  GtkWidget* maximize_ = nullptr;
  GtkWidget* maximize_icon_ = nullptr;
  guint wait_source_ = 0;
  bool shown_ = false;
};

}  // namespace shell::platform::gtk
