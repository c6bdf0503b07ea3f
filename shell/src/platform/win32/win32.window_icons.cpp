/*
 * Loads the program's icon at the big and small sizes for a DPI and sets both on a window. A
 * successful apply sends the new pair before destroying the last one. An icon made at construction
 * stands in when loading fails. The object owns these handles, so it must outlast the window's use
 * of them.
 */
#include "platform/win32/win32_window_icons.hpp"

#include "platform/win32/win32_system_dll.hpp"
#include "platform/win32/win32_ui.hpp"

namespace shell::platform::win32 {
namespace {

int metric_for(int metric, UINT dpi) {
  // Windows 10 1607 and later measure for any DPI.
  using ForDpi = int(WINAPI*)(int, UINT);
  static const auto for_dpi = system_function<ForDpi>(L"user32.dll", "GetSystemMetricsForDpi");
  return for_dpi != nullptr && dpi != 0 ? for_dpi(metric, dpi)
                                        : MulDiv(GetSystemMetrics(metric), static_cast<int>(dpi), 96);
}

HICON load(int size) {
  // Without LR_SHARED each call makes a separate icon, which the caller must destroy.
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32512), IMAGE_ICON, size,
                                       size, LR_DEFAULTCOLOR));
}

}  // namespace

WindowIcons::WindowIcons(const Icon* fallback) {
  if (fallback != nullptr) fallback_ = make_icon(*fallback);
}

WindowIcons::~WindowIcons() {
  // The window is gone, or keeps them no longer, by now.
  if (big_ != nullptr) DestroyIcon(big_);
  if (small_ != nullptr) DestroyIcon(small_);
  if (fallback_ != nullptr) DestroyIcon(fallback_);
}

void WindowIcons::apply(HWND hwnd, UINT dpi) {
  if (dpi == 0) dpi = GetDpiForWindow(hwnd) != 0 ? GetDpiForWindow(hwnd) : 96;
  HICON big = load(metric_for(SM_CXICON, dpi));
  HICON small = load(metric_for(SM_CXSMICON, dpi));
  // Both sizes or neither: the one that loaded is destroyed here, while big_ and small_ keep their
  // handles for a later apply or the destructor to free.
  if (big == nullptr || small == nullptr) {
    if (big != nullptr) DestroyIcon(big);
    if (small != nullptr) DestroyIcon(small);
    // With no fallback the window keeps the icons it has.
    if (fallback_ == nullptr) return;
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(fallback_));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(fallback_));
    return;
  }
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  // The ones set before are no longer the window's.
  if (big_ != nullptr) DestroyIcon(big_);
  if (small_ != nullptr) DestroyIcon(small_);
  big_ = big;
  small_ = small;
}

}  // namespace shell::platform::win32
