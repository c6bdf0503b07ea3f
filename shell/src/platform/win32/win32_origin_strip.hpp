// The program's own strip above the page while the top frame shows a document of an origin other
// than the window's own (a sign-in page, say): a child window of the frame, drawn by the program,
// naming that origin, with a button back to the window's own page. The page cannot draw over it or
// change what it says. A press on the strip moves the window (double-click maximises or restores),
// as the page's own header would. Its button is a tab stop: Tab in the page's last control comes to
// it (take_focus), Tab or Shift+Tab on it goes back into the page, Enter or Space presses it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "core/policy/navigation_policy.hpp"

namespace shell::platform::win32 {

class OriginStrip {
 public:
  static constexpr int kHeight = 36;  // logical pixels

  // Made hidden in `parent`; `back` runs when the button is pressed. Without a label, no button.
  OriginStrip(HWND parent, detail::NavigationRules rules, std::string back_label, std::function<void()> back);
  ~OriginStrip();
  OriginStrip(const OriginStrip&) = delete;
  OriginStrip& operator=(const OriginStrip&) = delete;

  // The top frame's document is now `url`: shown with its origin, or hidden for the window's own.
  // True when the strip appeared or went (the page's area changed).
  bool committed(const std::string& url);
  [[nodiscard]] bool shown() const { return shown_; }
  // Places the strip along the top of `client` and returns the part left for the page.
  RECT place(const RECT& client);
  // The keyboard focus to the button, if the strip shows one: true when it went there.
  bool take_focus();
  // What runs when Tab (`backwards` with Shift) leaves the button for the page.
  void on_leave(std::function<void(bool backwards)> leave) { leave_ = std::move(leave); }

 private:
  static LRESULT CALLBACK strip_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK button_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void paint();
  void update_font();

  HWND parent_;
  HWND hwnd_ = nullptr;
  HWND button_ = nullptr;
  HFONT font_ = nullptr;
  UINT font_dpi_ = 0;
  detail::NavigationRules rules_;
  std::wstring label_;
  std::function<void()> back_;
  std::function<void(bool)> leave_;
  WNDPROC button_base_ = nullptr;
  bool shown_ = false;
};

}  // namespace shell::platform::win32
