/*
 * Runs a title bar of the program's own as a child window at the top of a frame: the frame's title
 * as text, and owner-drawn buttons to minimise, maximise or restore, and close. Page events and
 * one timer feed state_, and apply compares its verdict with shown_, shows or hides the bar and
 * tells the owner through changed_. The owner then lays out with place, which positions the bar
 * and returns the rectangle left below it. Window messages reach the object through a pointer kept
 * in each window's user data, which the destructor clears first. Keyboard focus enters by
 * take_focus and goes out through leave_.
 */
#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include "platform/win32/win32_caption_press.hpp"
#include "platform/win32/win32_title_bar.hpp"
#include "platform/win32/win32_ui.hpp"
#include "shell/log.hpp"

namespace shell::platform::win32 {
namespace {

constexpr wchar_t kBarClass[] = L"ShellTitleBar";
constexpr UINT_PTR kSettleTimer = 1;
// Button i has the child id 100 + i; handle subtracts this again to get the control's index.
constexpr int kFirstButtonId = 100;
constexpr int kButtonWidth = 46;  // logical pixels, as the system's caption buttons

// MulDiv rounds to the nearest pixel: 46 logical pixels are 69 at 144 DPI, and 58 (from 57.5) at
// 120 DPI.
int scaled(int logical, UINT dpi) {
  return MulDiv(logical, static_cast<int>(dpi), 96);
}

COLORREF colour(const Rgba& c) {
  return RGB(c.r, c.g, c.b);
}

// A colour between two others: `part` of `to` (0..255) over `from`.
COLORREF blend(COLORREF from, COLORREF to, int part) {
  // Worked in int because b - a can be negative. With a = 32, b = 255 and part = 36: 32 + 223 * 36
  // / 255 = 63, the fraction dropped.
  auto mix = [part](int a, int b) { return static_cast<BYTE>(a + (b - a) * part / 255); };
  return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
             mix(GetBValue(from), GetBValue(to)));
}

// The name serves as the button's window text and as its tooltip; an index other than 0 or 1 gives
// Close.
std::wstring control_name(int control, bool maximized) {
  switch (control) {
    case 0:
      return L"Minimize";
    case 1:
      return widen(detail::maximize_control_name(maximized));
    default:
      return L"Close";
  }
}

}  // namespace

// The bar is made hidden and without a size: apply shows it, place gives it its rectangle. When
// its window cannot be made, hwnd_ stays null and the constructor stops there, without buttons or
// timer.
TitleBar::TitleBar(HWND parent, const OwnTitleBar& bar, detail::NavigationRules rules,
                   std::function<void()> changed)
    : parent_(parent),
      background_(colour(bar.background)),
      text_(colour(bar.text)),
      rules_(std::move(rules)),
      changed_(std::move(changed)) {
  // CS_DBLCLKS is what makes the second press of a double click arrive as WM_LBUTTONDBLCLK, which
  // handle passes on for the frame.
  register_window_class(kBarClass, &TitleBar::bar_proc, CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
  // The object goes along as the creation parameter; bar_proc picks it up in WM_NCCREATE, so
  // messages reach this object before the call returns.
  hwnd_ = CreateWindowExW(0, kBarClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                          nullptr, GetModuleHandleW(nullptr), this);
  if (hwnd_ == nullptr) return;
  // The tooltip's window class has to be registered before a tooltip can be created.
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  for (int i = 0; i < kControls; ++i) {
    const std::wstring name = control_name(i, false);
    // Owner-drawn push buttons: drawn in the bar's colours, named by their text.
    buttons_[i] =
        CreateWindowExW(0, L"BUTTON", name.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0,
                        0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButtonId + i)),
                        GetModuleHandleW(nullptr), nullptr);
    // A button that could not be made stays null and is passed over here, in place and in the Tab
    // order.
    if (buttons_[i] == nullptr) continue;
    // The frame is no dialog: each button takes its keys itself (as the origin strip's does).
    SetWindowLongPtrW(buttons_[i], GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    auto base = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(buttons_[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TitleBar::button_proc)));
    // The buttons share one window class and so one original procedure; keeping the first is
    // enough.
    if (button_base_ == nullptr) button_base_ = base;
    if (tooltip_ != nullptr) {
      TOOLINFOW tool{};
      // The size without the structure's last field, which common controls older than version 6
      // accept too.
      tool.cbSize = TTTOOLINFOW_V2_SIZE;
      // The tool is a whole window, named by its handle in uId, and the tooltip watches that
      // window's mouse messages itself.
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = hwnd_;
      tool.uId = reinterpret_cast<UINT_PTR>(buttons_[i]);
      tool.lpszText = const_cast<LPWSTR>(name.c_str());
      SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
  update_font(dpi());
  // A first load that never commits still ends with controls.
  wait_for(kLoadingMs, false);
}

// The user data is cleared first, so messages sent while the windows are destroyed no longer reach
// this object. The buttons go with the bar as its children, and the font goes last, after the
// window that draws with it.
TitleBar::~TitleBar() {
  for (HWND button : buttons_) {
    if (button != nullptr) SetWindowLongPtrW(button, GWLP_USERDATA, 0);
  }
  if (tooltip_ != nullptr) DestroyWindow(tooltip_);
  if (hwnd_ != nullptr) {
    KillTimer(hwnd_, kSettleTimer);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

// A new page starts the wait again from the beginning, dropping whatever an earlier load had
// pending.
void TitleBar::committed(const std::string& url) {
  state_.committed(detail::is_home_or_local(rules_, url));
  wait_for(kLoadingMs, false);
  apply();
}

// Changes nothing on screen yet: it restarts the timer with settle_loaded_ set, so its end calls
// state_.finished() and not state_.waited().
void TitleBar::completed() {
  wait_for(kAfterLoadMs, true);
}

// Takes effect at once through apply; a pending timer is left running.
void TitleBar::header(bool present) {
  state_.header(present);
  apply();
}

void TitleBar::fullscreen(bool on) {
  state_.fullscreen(on);
  apply();
}

// Repainting is enough, since paint reads the frame's title afresh each time.
void TitleBar::title_changed() {
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, FALSE);
}

// One timer and one flag: the latest call decides both how long to wait and what the end of the
// wait means.
void TitleBar::wait_for(UINT ms, bool loaded) {
  if (hwnd_ == nullptr) return;
  settle_loaded_ = loaded;
  SetTimer(hwnd_, kSettleTimer, ms, nullptr);  // replaces the one pending
}

// Does nothing unless the verdict changed, so it can follow any event. The focus is handed over
// while the bar is still visible, and shown_ is set before changed_ runs because place reads it.
void TitleBar::apply() {
  const bool shown = state_.shown() && hwnd_ != nullptr;
  if (shown == shown_) return;
  if (!shown && has_focus() && leave_) leave_(Leave::back);  // the keyboard does not go with the bar
  shown_ = shown;
  ShowWindow(hwnd_, shown ? SW_SHOWNA : SW_HIDE);
  log::write(shown ? "shell: the page has no header for the window's controls; the program's title bar shows"
                   : "shell: the program's title bar is hidden");
  if (changed_) changed_();
}

UINT TitleBar::dpi() const {
  const UINT dpi = GetDpiForWindow(parent_);
  // GetDpiForWindow gives 0 for an invalid window, which would scale every size to 0.
  return dpi != 0 ? dpi : 96;
}

void TitleBar::name_maximize(bool maximized) {
  // Kept even when the button is missing, so place does not call again at every layout;
  // draw_control chooses the symbol by it.
  maximized_ = maximized;
  HWND button = buttons_[kMaximize];
  if (button == nullptr) return;
  const std::wstring name = control_name(kMaximize, maximized);
  SetWindowTextW(button, name.c_str());
  InvalidateRect(button, nullptr, FALSE);
  if (tooltip_ == nullptr) return;
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = hwnd_;
  // The tooltip finds its tool by hwnd and uId together, so both must be the same as when it was
  // added.
  tool.uId = reinterpret_cast<UINT_PTR>(button);
  tool.lpszText = const_cast<LPWSTR>(name.c_str());
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Returns the part of client left for the page: all of it while the bar is hidden or has no
// window, otherwise what lies below the bar.
RECT TitleBar::place(const RECT& client) {
  if (hwnd_ == nullptr) return client;
  // The middle button's name follows the window's state at every size change.
  const bool maximized = IsZoomed(parent_) != FALSE;
  // Done before the test of shown_, so a hidden bar has the right name and symbol when it appears.
  if (maximized != maximized_) name_maximize(maximized);
  if (!shown_) return client;
  const UINT d = dpi();
  // update_font records the DPI only when it succeeds, so a failed attempt is repeated at the next
  // layout.
  if (d != font_dpi_) update_font(d);
  const int height = scaled(kHeight, d);
  const int width = client.right - client.left;
  SetWindowPos(hwnd_, HWND_TOP, client.left, client.top, width, height, SWP_NOACTIVATE);
  const int button_width = scaled(kButtonWidth, d);
  for (int i = 0; i < kControls; ++i) {
    if (buttons_[i] == nullptr) continue;
    // Positions are relative to the bar and counted from its right edge: at 96 DPI in a bar 1000
    // wide, the last button starts at 1000 - 46 = 954.
    SetWindowPos(buttons_[i], nullptr, width - (kControls - i) * button_width, 0, button_width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
  RECT rest = client;
  rest.top += height;
  // A client area lower than the bar leaves an empty rectangle, not one turned upside down.
  if (rest.top > rest.bottom) rest.top = rest.bottom;
  return rest;
}

// Enters at Close when last is set and at Minimize otherwise. The result is whether the focus
// really arrived, so the caller can send it elsewhere.
bool TitleBar::take_focus(bool last) {
  if (!shown_) return false;
  HWND button = buttons_[last ? kClose : kMinimize];
  if (button == nullptr) return false;
  SetFocus(button);
  return GetFocus() == button;
}

// IsChild is false for the bar's own window, so only focus on something inside it counts.
bool TitleBar::has_focus() const {
  HWND focus = GetFocus();
  return focus != nullptr && hwnd_ != nullptr && IsChild(hwnd_, focus);
}

LRESULT CALLBACK TitleBar::button_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<TitleBar*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->button_base_ == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->button_key(hwnd, message, wparam, lparam);
}

LRESULT TitleBar::button_key(HWND button, UINT message, WPARAM wparam, LPARAM lparam) {
  int index = 0;
  while (index < kControls && buttons_[index] != button) ++index;
  // Asks for Tab, which a dialog-style message loop would otherwise use itself to move the focus.
  if (message == WM_GETDLGCODE) return DLGC_BUTTON | DLGC_WANTTAB;
  if (message == WM_KEYDOWN && wparam == VK_TAB) {
    const bool backwards = GetKeyState(VK_SHIFT) < 0;
    // Past either end the index is out of range (Shift+Tab on index 0 gives -1) and the focus
    // leaves the bar in that direction.
    const int next = index + (backwards ? -1 : 1);
    if (next >= 0 && next < kControls && buttons_[next] != nullptr) {
      SetFocus(buttons_[next]);
    } else if (leave_) {
      // Called through a copy, which stays alive even if the call replaces leave_; no member is
      // used afterwards.
      auto leave = leave_;
      leave(backwards ? Leave::backwards : Leave::forwards);
    }
    return 0;
  }
  if (message == WM_KEYDOWN && wparam == VK_F6 && GetKeyState(VK_CONTROL) >= 0 &&
      GetKeyState(VK_SHIFT) >= 0) {
    if (leave_) {
      auto leave = leave_;
      leave(Leave::back);
    }
    return 0;
  }
  if (message == WM_KEYDOWN && wparam == VK_RETURN) {
    // A push button by itself answers Space but not Enter. BM_CLICK makes the button receive a
    // mouse press and release; the focus is already on it, so these do not count as a click from
    // outside.
    PostMessageW(button, BM_CLICK, 0, 0);
    return 0;
  }
  // Read before the button's own procedure sees the press, because that procedure takes the focus.
  if (message == WM_LBUTTONDOWN) clicked_from_outside_ = GetFocus() != button;
  if (message == WM_LBUTTONUP && clicked_from_outside_) {
    // A click leaves the keyboard's focus where it was (in the page); F6 and Tab bring it here.
    clicked_from_outside_ = false;
    // The button's procedure runs first, since it sends the WM_COMMAND that does the work. The
    // focus is handed back only if it is still on this button afterwards.
    const LRESULT result = CallWindowProcW(button_base_, button, message, wparam, lparam);
    if (GetFocus() == button && leave_) {
      auto leave = leave_;
      leave(Leave::back);
    }
    return result;
  }
  return CallWindowProcW(button_base_, button, message, wparam, lparam);
}

// Makes the system's caption font for this DPI. On failure the old font and font_dpi_ stay; the
// old font is deleted only once its replacement exists.
void TitleBar::update_font(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  HFONT font = nullptr;
  if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi))
    font = CreateFontIndirectW(&metrics.lfCaptionFont);
  if (font == nullptr) return;
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
  font_dpi_ = dpi;
}

void TitleBar::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client{};
  GetClientRect(hwnd_, &client);
  HBRUSH ground = CreateSolidBrush(background_);
  FillRect(dc, &client, ground);
  DeleteObject(ground);
  // Measured by the font's DPI, so the spacing fits the text; 96 stands in while there is no font.
  const UINT d = font_dpi_ != 0 ? font_dpi_ : 96;
  RECT text = client;
  text.left += scaled(12, d);
  text.right -= kControls * scaled(kButtonWidth, d) + scaled(8, d);
  const int length = GetWindowTextLengthW(parent_);
  // One place more for the terminating null that GetWindowTextW writes, cut off again below.
  std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(parent_, title.data(), length + 1);
  title.resize(static_cast<std::size_t>(length));
  HGDIOBJ old = font_ != nullptr ? SelectObject(dc, font_) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text_);
  DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
  // The font must be out of the device context before update_font can delete it.
  if (old != nullptr) SelectObject(dc, old);
  EndPaint(hwnd_, &ps);
}

void TitleBar::draw_control(const DRAWITEMSTRUCT& item) {
  int index = 0;
  while (index < kControls && buttons_[index] != item.hwndItem) ++index;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  COLORREF ground = background_;
  // 204 of 255 is four fifths of the way from the background to the text colour, so an unpressed
  // symbol is softer than a pressed one.
  COLORREF ink = blend(background_, text_, 204);
  if (pressed) {
    ground = index == kClose ? RGB(0xe8, 0x11, 0x23) : blend(background_, text_, 36);
    ink = index == kClose ? RGB(0xff, 0xff, 0xff) : text_;
  }
  HDC dc = item.hDC;
  RECT box = item.rcItem;
  HBRUSH brush = CreateSolidBrush(ground);
  FillRect(dc, &box, brush);
  DeleteObject(brush);
  const UINT d = font_dpi_ != 0 ? font_dpi_ : 96;
  // Symbols reach this far each side of the centre: at 96 DPI from -5 to +5, 11 pixels.
  const int half = scaled(5, d);
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, scaled(1, d), ink);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  // With no brush, Rectangle draws an outline only and leaves the ground, and later the symbol
  // inside the focus ring, uncovered.
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (index == kMinimize) {
    MoveToEx(dc, cx - half, cy, nullptr);
    // LineTo leaves out its end point, hence the extra pixel; Rectangle likewise leaves out its
    // right and bottom edges.
    LineTo(dc, cx + half + 1, cy);
  } else if (index == kMaximize && !maximized_) {
    Rectangle(dc, cx - half, cy - half, cx + half + 1, cy + half + 1);
  } else if (index == kMaximize) {
    const int step = scaled(2, d);
    // Two overlapping squares. At 96 DPI, from the centre, the front one spans (-5, -3) to (3, 5);
    // the line then runs (-3, -3), (-3, -5), (5, -5), (5, 3), (3, 3), drawing only the part of the
    // back one that shows.
    Rectangle(dc, cx - half, cy - half + step, cx + half + 1 - step, cy + half + 1);
    MoveToEx(dc, cx - half + step, cy - half + step, nullptr);
    LineTo(dc, cx - half + step, cy - half);
    LineTo(dc, cx + half, cy - half);
    LineTo(dc, cx + half, cy + half - step);
    LineTo(dc, cx + half - step, cy + half - step);
  } else {
    MoveToEx(dc, cx - half, cy - half, nullptr);
    LineTo(dc, cx + half + 1, cy + half + 1);
    MoveToEx(dc, cx + half, cy - half, nullptr);
    LineTo(dc, cx - half - 1, cy + half + 1);
  }
  if (focused) {
    // The keyboard's place: a ring inside the button, in the text's colour.
    HPEN ring = CreatePen(PS_SOLID, scaled(2, d), text_);
    SelectObject(dc, ring);
    const int inset = scaled(3, d);
    Rectangle(dc, box.left + inset, box.top + inset, box.right - inset, box.bottom - inset);
    // A pen still selected cannot be deleted, so the symbol's pen goes back in first.
    SelectObject(dc, pen);
    DeleteObject(ring);
  }
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

// Attaches the object to its window at WM_NCCREATE; messages without an object, or for a window
// other than its own, get the default handling.
LRESULT CALLBACK TitleBar::bar_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TitleBar*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || (self->hwnd_ != nullptr && self->hwnd_ != hwnd))
    return DefWindowProcW(hwnd, message, wparam, lparam);
  // CreateWindowExW has not returned yet at this point, and handle needs the window for the
  // messages sent during creation.
  if (self->hwnd_ == nullptr) self->hwnd_ = hwnd;
  return self->handle(message, wparam, lparam);
}

LRESULT TitleBar::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased: paint fills the whole area itself, and erasing first
      // would flicker.
      return 1;
    case WM_DRAWITEM:
      draw_control(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case WM_TIMER:
      if (wparam == kSettleTimer) {
        // A window timer repeats until it is killed, and this wait should end once.
        KillTimer(hwnd_, kSettleTimer);
        if (settle_loaded_) {
          state_.finished();
        } else {
          state_.waited();
        }
        apply();
      }
      return 0;
    case WM_COMMAND:
      // Buttons send other notifications through WM_COMMAND too; only a click acts.
      if (HIWORD(wparam) != BN_CLICKED) return 0;
      switch (LOWORD(wparam) - kFirstButtonId) {
        case kMinimize:
          ShowWindow(parent_, SW_MINIMIZE);
          break;
        case kMaximize:
          ShowWindow(parent_, IsZoomed(parent_) ? SW_RESTORE : SW_MAXIMIZE);
          break;
        case kClose:
          // As the system's own close: the shell decides (the frame's WM_CLOSE).
          PostMessageW(parent_, WM_CLOSE, 0, 0);
          break;
        default:
          break;
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Only presses on the free part of the bar arrive here, as the buttons are windows that get
      // their own mouse messages.
      press_as_caption(parent_, message);
      return 0;
    default:
      return DefWindowProcW(hwnd_, message, wparam, lparam);
  }
}

}  // namespace shell::platform::win32
