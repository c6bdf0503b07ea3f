// The program's own title bar above the page while the window's top document, of the window's own
// origins, has no header to carry the window's controls (core/policy/title_bar_policy.hpp decides
// when): a child window of the frame, drawn by the program in the header's colours, with the
// window's title and three buttons, Minimize, Maximize (named "Restore" while the window is
// maximised) and Close. A button's window text is its name for UI Automation, and its tooltip says
// the same. A press on the bar moves the window, a double click maximises or restores it.
// The buttons are tab stops: Tab past the page's last control comes to the first, Shift+Tab
// before its first to the last (take_focus); Tab and Shift+Tab go from button to button and off
// the ends back into the page; F6 goes back into the page; Enter or Space presses a button.
// Not for: telling whether the page has its header (the web view's script says so, wv2.webview.cpp).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "core/policy/navigation_policy.hpp"
#include "core/policy/title_bar_policy.hpp"
#include "shell/app.hpp"

namespace shell::platform::win32 {

class TitleBar {
 public:
  static constexpr int kHeight = 32;  // logical pixels
  // A document that has loaded shows its header within this much longer, or gets the bar: a client
  // that draws its header just after its load event does not make the bar flash.
  static constexpr UINT kAfterLoadMs = 500;
  // A document still loading after this long gets the bar if it has no header yet.
  static constexpr UINT kLoadingMs = 5000;

  // Made hidden in `parent`; `changed` runs when the bar appears or goes (the page's area changes).
  TitleBar(HWND parent, const OwnTitleBar& bar, detail::NavigationRules rules, std::function<void()> changed);
  ~TitleBar();
  TitleBar(const TitleBar&) = delete;
  TitleBar& operator=(const TitleBar&) = delete;

  // A new top-level document of `url` has committed.
  void committed(const std::string& url);
  // The top document's navigation has completed (loaded, or failed).
  void completed();
  // The document reports whether it shows the header.
  void header(bool present);
  // The page holds an element in full screen.
  void fullscreen(bool on);
  // The frame's title changed: the bar shows the new one.
  void title_changed();

  [[nodiscard]] bool shown() const { return shown_; }
  // Places the bar along the top of `client` and returns the part left below it.
  RECT place(const RECT& client);
  // The keyboard focus to the first button (`last`: to the last), if the bar shows.
  bool take_focus(bool last = false);
  [[nodiscard]] bool has_focus() const;
  // What runs when the keyboard leaves the bar for the page: Tab past the last button (forwards),
  // Shift+Tab before the first (backwards), F6 (neither: the page as it was).
  enum class Leave { forwards, backwards, back };
  void on_leave(std::function<void(Leave)> leave) { leave_ = std::move(leave); }

 private:
  enum Control { kMinimize, kMaximize, kClose, kControls };
  static LRESULT CALLBACK bar_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK button_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT button_key(HWND button, UINT message, WPARAM wparam, LPARAM lparam);
  void wait_for(UINT ms, bool loaded);
  void apply();
  void name_maximize(bool maximized);
  void paint();
  void draw_control(const DRAWITEMSTRUCT& item);
  void update_font(UINT dpi);
  [[nodiscard]] UINT dpi() const;

  HWND parent_;
  HWND hwnd_ = nullptr;
  HWND buttons_[kControls] = {};
  HWND tooltip_ = nullptr;
  WNDPROC button_base_ = nullptr;
  HFONT font_ = nullptr;
  UINT font_dpi_ = 0;
  COLORREF background_;
  COLORREF text_;
  detail::NavigationRules rules_;
  detail::TitleBarState state_;
  std::function<void()> changed_;
  std::function<void(Leave)> leave_;
  bool shown_ = false;
  bool maximized_ = false;
  bool settle_loaded_ = false;         // what the pending timer tells when it fires: loaded, or waited
  bool clicked_from_outside_ = false;  // the button being pressed had no focus before
};

}  // namespace shell::platform::win32
