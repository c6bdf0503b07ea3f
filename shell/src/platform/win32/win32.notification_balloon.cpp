#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/win32_notification_balloon.hpp"
#include "platform/win32/win32_ui.hpp"

namespace shell::platform::win32 {
namespace {

template <std::size_t N>
void copy_field(wchar_t (&field)[N], std::wstring_view text) {
  const std::wstring fitted = fit_balloon_field(text, N);
  std::memcpy(field, fitted.c_str(), (fitted.size() + 1) * sizeof(wchar_t));
}

// The notification area's word that it started anew (Explorer restarted): its icons are gone.
UINT area_restarted_message() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

}  // namespace

std::wstring fit_balloon_field(std::wstring_view text, std::size_t capacity) {
  if (capacity == 0) return {};
  std::size_t length = std::min(text.size(), capacity - 1);
  if (length < text.size() && length > 0 && IS_HIGH_SURROGATE(text[length - 1])) --length;
  return std::wstring(text.substr(0, length));
}

NotificationBalloon::NotificationBalloon(HICON icon, std::wstring tip) : icon_(icon), tip_(std::move(tip)) {
  static const bool registered = [] {
    register_window_class(kNotificationAreaWindowClass, &NotificationBalloon::window_proc);
    return true;
  }();
  (void)registered;
  // A window that is never shown: it only hears from the notification area.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kNotificationAreaWindowClass, L"", WS_POPUP, 0, 0, 0, 0,
                            nullptr, nullptr, GetModuleHandleW(nullptr), this);
}

NotificationBalloon::~NotificationBalloon() {
  remove();
  if (window_ != nullptr) DestroyWindow(window_);
}

bool NotificationBalloon::show(std::wstring_view title, std::wstring_view body, Ended ended) {
  if (window_ == nullptr) return false;
  const UINT id = last_id_ + 1;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window_;
  data.uID = id;
  // A version-4 icon shows its tooltip only when asked to (NIF_SHOWTIP).
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  data.uCallbackMessage = kNotificationAreaMessage;
  data.hIcon = icon_;
  copy_field(data.szTip, tip_);
  if (!Shell_NotifyIconW(NIM_ADD, &data)) return false;
  last_id_ = id;
  // Told as version 4 does: the event in the low word of the message's lParam, the icon in the high one.
  data.uVersion = NOTIFYICON_VERSION_4;
  if (!Shell_NotifyIconW(NIM_SETVERSION, &data)) {
    delete_icon(id);
    return false;
  }
  // An empty body would take the balloon away instead of showing it: the title then stands alone.
  data.uFlags = NIF_INFO;
  const bool body_empty = body.empty();
  copy_field(data.szInfoTitle, body_empty ? std::wstring_view{} : title);
  copy_field(data.szInfo, !body_empty ? body : !title.empty() ? title : std::wstring_view{L" "});
  data.dwInfoFlags = NIIF_USER;
  if (!Shell_NotifyIconW(NIM_MODIFY, &data)) {
    delete_icon(id);
    return false;
  }
  if (id_ != 0) delete_icon(id_);
  id_ = id;
  ended_ = std::move(ended);
  return true;
}

void NotificationBalloon::remove() {
  if (id_ == 0) return;
  delete_icon(id_);
  id_ = 0;
  ended_ = nullptr;
}

void NotificationBalloon::delete_icon(UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window_;
  data.uID = id;
  Shell_NotifyIconW(NIM_DELETE, &data);
}

void NotificationBalloon::told(UINT event, UINT id) {
  // Only the balloon showing counts: word of an icon already gone (one replaced, or removed after
  // its click) comes late and is not about it.
  if (id_ == 0 || id != id_) return;
  Outcome outcome;
  switch (event) {
    case NIN_BALLOONUSERCLICK:
      outcome = Outcome::clicked;
      break;
    case NIN_BALLOONTIMEOUT:
    case NIN_BALLOONHIDE:
      outcome = Outcome::closed;
      break;
    default:
      return;
  }
  Ended ended = std::move(ended_);
  remove();
  if (ended) ended(outcome);
}

LRESULT CALLBACK NotificationBalloon::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<NotificationBalloon*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self != nullptr && message == kNotificationAreaMessage) {
    self->told(LOWORD(lparam), HIWORD(lparam));
    return 0;
  }
  if (self != nullptr && message == area_restarted_message() && area_restarted_message() != 0 &&
      self->id_ != 0) {
    // The icon went with the old notification area, and its balloon with it.
    self->told(NIN_BALLOONHIDE, self->id_);
    return 0;
  }
  if (message == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace shell::platform::win32
