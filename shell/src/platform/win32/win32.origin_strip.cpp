/*
 * Shows a bar along the top of a parent window, naming the page's origin when the navigation rules
 * give a text for its URL, with an optional button that calls back into the owner. A commit
 * decides whether the bar shows and what it says; the layout step then puts it at the top of the
 * client area and returns what is left for the page. Window messages find the object through a
 * pointer stored in each window's user data, which the destructor clears before the windows go.
 * Painting uses the label and font kept in the object.
 */
#include <windows.h>

#include "core/log/page_log.hpp"
#include "core/policy/origin_strip.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/win32/win32_caption_press.hpp"
#include "platform/win32/win32_origin_strip.hpp"
#include "platform/win32/win32_ui.hpp"

namespace shell::platform::win32 {
namespace {

constexpr wchar_t kStripClass[] = L"ShellOriginStrip";
constexpr int kButtonId = 1;

// Converts a length at 96 DPI to the given DPI, rounding to nearest: 5 at 144 DPI is 7.5 and
// becomes 8.
int scaled(int logical, UINT dpi) {
  return MulDiv(logical, static_cast<int>(dpi), 96);
}

}  // namespace

OriginStrip::OriginStrip(HWND parent, detail::NavigationRules rules, std::string back_label,
                         std::function<void()> back)
    : parent_(parent), rules_(std::move(rules)), back_(std::move(back)) {
  // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, which handle() passes on as a caption
  // press.
  register_window_class(kStripClass, &OriginStrip::strip_proc, CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
  // Created hidden and with no size: committed() shows it and place() sizes it. The last argument
  // reaches strip_proc in WM_NCCREATE.
  hwnd_ = CreateWindowExW(0, kStripClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                          parent, nullptr, GetModuleHandleW(nullptr), this);
  // Without a window the object stays inert: shown_ remains false, so place() returns the client
  // area unchanged.
  if (hwnd_ == nullptr) return;
  if (back_label.empty()) {  // a strip that only names the origin
    update_font();
    return;
  }
  button_ = CreateWindowExW(0, L"BUTTON", widen(back_label).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), GetModuleHandleW(nullptr),
                            nullptr);
  if (button_ != nullptr) {
    // The frame is no dialog (the dialog manager would send its Enter and Escape to the frame as
    // commands, and could not tab into the engine's windows): the button takes its keys itself.
    SetWindowLongPtrW(button_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The button's former procedure is kept, since button_proc hands it every message it does not
    // treat itself.
    button_base_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(button_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OriginStrip::button_proc)));
  }
  update_font();
}

// Destroying the strip destroys its child button too. The font goes last, because the button uses
// it without owning it.
OriginStrip::~OriginStrip() {
  if (button_ != nullptr) SetWindowLongPtrW(button_, GWLP_USERDATA, 0);
  if (hwnd_ != nullptr) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

// Returns true when the strip appeared or vanished, which changes the room left for the page.
// Going from one named origin to another changes the label but returns false.
bool OriginStrip::committed(const std::string& url) {
  const auto text = detail::origin_strip_text(rules_, url);
  const bool was_shown = shown_;
  shown_ = text.has_value() && hwnd_ != nullptr;
  if (shown_) {
    const std::string label = detail::origin_strip_label(*text);
    label_ = widen(label);
    SetWindowTextW(hwnd_, label_.c_str());
    // paint() draws the label from label_, so a new text needs a repaint of its own.
    InvalidateRect(hwnd_, nullptr, TRUE);
    detail::page_log("shell: the window shows a page of another origin (" + detail::escape_for_log(label) +
                     "); the program's strip says so");
  }
  if (hwnd_ != nullptr) ShowWindow(hwnd_, shown_ ? SW_SHOWNA : SW_HIDE);
  return shown_ != was_shown;
}

RECT OriginStrip::place(const RECT& client) {
  if (!shown_) return client;
  const UINT dpi = GetDpiForWindow(parent_) != 0 ? GetDpiForWindow(parent_) : 96;
  // The window may have moved to a monitor with another DPI since the font was made.
  if (dpi != font_dpi_) update_font();
  const int height = scaled(kHeight, dpi);
  const int width = client.right - client.left;
  SetWindowPos(hwnd_, HWND_TOP, client.left, client.top, width, height, SWP_NOACTIVATE);
  if (button_ != nullptr) {
    const int margin = scaled(5, dpi);
    const int button_width = scaled(170, dpi);
    SetWindowPos(button_, nullptr, width - button_width - margin, margin, button_width, height - 2 * margin,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT rest = client;
  rest.top += height;
  // In a client area lower than the strip, the rest becomes empty instead of inverted: with top 0,
  // bottom 25 and a strip of 40, top goes from 40 back to 25.
  if (rest.top > rest.bottom) rest.top = rest.bottom;
  return rest;
}

bool OriginStrip::take_focus() {
  if (!shown_ || button_ == nullptr) return false;
  SetFocus(button_);
  // SetFocus can fail, so the answer comes from where the focus really is.
  return GetFocus() == button_;
}

LRESULT CALLBACK OriginStrip::button_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<OriginStrip*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->button_base_ == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_KEYDOWN && wparam == VK_TAB && self->leave_) {
    // Called through a copy, so the function stays alive even if the call replaces leave_. The
    // argument is true for Shift+Tab, that is, for moving backwards.
    auto leave = self->leave_;
    leave(GetKeyState(VK_SHIFT) < 0);
    return 0;
  }
  if (message == WM_KEYDOWN && wparam == VK_RETURN) {
    // Posted, so the click runs after this key message is done; it comes back to the strip as
    // WM_COMMAND.
    PostMessageW(hwnd, BM_CLICK, 0, 0);
    return 0;
  }
  if (message == WM_GETDLGCODE) return DLGC_BUTTON | DLGC_WANTTAB;
  return CallWindowProcW(self->button_base_, hwnd, message, wparam, lparam);
}

void OriginStrip::update_font() {
  const UINT dpi = GetDpiForWindow(parent_) != 0 ? GetDpiForWindow(parent_) : 96;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  HFONT font = nullptr;
  if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi))
    font = CreateFontIndirectW(&metrics.lfMessageFont);
  // On failure the old font and font_dpi_ stay, so place() tries again at its next call if the DPI
  // differs.
  if (font == nullptr) return;
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
  font_dpi_ = dpi;
  if (button_ != nullptr) SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

void OriginStrip::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client{};
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  // A line between the strip and the page.
  RECT line = client;
  // A RECT's bottom is exclusive, so this leaves the last row of pixels.
  line.top = line.bottom - 1;
  FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
  const UINT dpi = font_dpi_ != 0 ? font_dpi_ : 96;
  RECT text = client;
  text.left += scaled(12, dpi);
  // Keeps the text clear of the button: at 96 DPI the button and its margin take 170 + 5 = 175,
  // which leaves a gap of 10.
  if (button_ != nullptr) text.right -= scaled(185, dpi);
  HGDIOBJ old = font_ != nullptr ? SelectObject(dc, font_) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextW(dc, label_.c_str(), static_cast<int>(label_.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_PATH_ELLIPSIS | DT_NOPREFIX);
  // A font still selected into a device context cannot be deleted properly, and update_font() may
  // delete this one later.
  if (old != nullptr) SelectObject(dc, old);
  EndPaint(hwnd_, &ps);
}

LRESULT CALLBACK OriginStrip::strip_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<OriginStrip*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // While CreateWindowExW runs, hwnd_ is not yet set, so the creation messages get default
  // handling.
  if (self == nullptr || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

LRESULT OriginStrip::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    // Reports the background as erased: paint() fills the whole client area, and erasing first
    // would flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_COMMAND:
      if (LOWORD(wparam) == kButtonId && HIWORD(wparam) == BN_CLICKED && back_) {
        // After the click's own handling: going back may hide this strip.
        auto back = back_;
        back();
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The strip is part of the window's top: a press moves the window.
      press_as_caption(parent_, message);
      return 0;
    default:
      return DefWindowProcW(hwnd_, message, wparam, lparam);
  }
}

}  // namespace shell::platform::win32
