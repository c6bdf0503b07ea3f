/*
 * Draws a count as a small icon and lays it over the window's taskbar button. The count, the
 * button's creation and the DPI can arrive in any order: each is remembered, and apply runs only
 * once the button exists. A restarted taskbar announces a new button, which drops the old taskbar
 * object and sets the badge again. The calling thread needs COM initialised for apply to reach the
 * taskbar.
 */
#include <windows.h>
// After windows.h:
#include <shobjidl.h>

#include <string>

#include "platform/win32/win32_system_dll.hpp"
#include "platform/win32/win32_taskbar_badge.hpp"

namespace shell::platform::win32 {
namespace {

// The overlay: `size` pixels square, a red disc and the count in white.
HICON draw_badge(int count, int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  // A negative height puts the top row first in memory.
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP color = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (color == nullptr || bits == nullptr) {
    DeleteDC(dc);
    return nullptr;
  }
  HGDIOBJ old_bitmap = SelectObject(dc, color);
  HBRUSH red = CreateSolidBrush(RGB(0xd9, 0x30, 0x25));
  HGDIOBJ old_brush = SelectObject(dc, red);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  // Without a pen GDI fills one pixel less at the right and bottom, so the extra pixel lets the
  // disc fill the square.
  Ellipse(dc, 0, 0, size + 1, size + 1);
  // A negative height asks for the character height without the font's internal leading. It is
  // 11/16 of the icon: 11 pixels at size 16, and 17 (from 16.5) at 24.
  HFONT font =
      CreateFontW(-MulDiv(11, size, 16), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Segoe UI");
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  // Only one digit fits: 9 shows as "9", 10 as "9+". The description set in apply keeps the full
  // count.
  std::wstring text = count > 9 ? L"9+" : std::to_wstring(count);
  RECT box{0, 0, size, size};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // GDI may still hold drawing calls in a batch; they must be finished before the pixels are read
  // through bits.
  GdiFlush();
  // Objects still selected into a device context cannot be deleted properly, so the old ones go
  // back first.
  SelectObject(dc, old_font);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_bitmap);
  DeleteObject(font);
  DeleteObject(red);
  DeleteDC(dc);
  // GDI leaves alpha at 0: whatever was drawn on is opaque, the rest stays clear.
  auto* pixel = static_cast<DWORD*>(bits);
  for (int i = 0; i < size * size; ++i) {
    // The disc's red 0x00d93025 becomes 0xffd93025, while an untouched pixel stays 0 and so fully
    // transparent.
    if ((pixel[i] & 0x00ffffff) != 0) pixel[i] |= 0xff000000;
  }
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO icon{TRUE, 0, 0, mask, color};
  HICON result = CreateIconIndirect(&icon);
  // The icon has its own copies of both bitmaps. The caller owns the icon and has to destroy it.
  DeleteObject(mask);
  DeleteObject(color);
  return result;
}

}  // namespace

TaskbarBadge::~TaskbarBadge() {
  if (taskbar_ != nullptr) taskbar_->Release();
  if (icon_ != nullptr) DestroyIcon(icon_);
}

// The number is the same for the whole session, so it is asked for once; 0 means the registration
// failed.
UINT TaskbarBadge::button_created_message() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

// When the program runs elevated, Windows would otherwise hold back this message from the taskbar,
// which runs with lower rights.
void TaskbarBadge::accept_button_created(HWND window) {
  if (button_created_message() != 0)
    ChangeWindowMessageFilterEx(window, button_created_message(), MSGFLT_ALLOW, nullptr);
}

int TaskbarBadge::icon_size(UINT dpi) {
  // Windows 10 1607 and later tell the size for any DPI.
  using ForDpi = int(WINAPI*)(int, UINT);
  static const auto for_dpi = system_function<ForDpi>(L"user32.dll", "GetSystemMetricsForDpi");
  // A DPI of 0 or a missing function falls back to the plain system metric.
  const int size = for_dpi != nullptr && dpi != 0 ? for_dpi(SM_CXSMICON, dpi) : GetSystemMetrics(SM_CXSMICON);
  return size > 0 ? size : 16;
}

void TaskbarBadge::show(HWND window, int count) {
  if (count == count_) return;
  // Stored before the button is checked for: a count that comes too early is shown by
  // button_created.
  count_ = count;
  if (button_) apply(window);
}

void TaskbarBadge::button_created(HWND window) {
  button_ = true;
  // The taskbar may be another one than the last time's (it was started again).
  if (taskbar_ != nullptr) taskbar_->Release();
  taskbar_ = nullptr;
  // A new button has no overlay: only a count needs setting.
  if (count_ > 0) apply(window);
}

void TaskbarBadge::dpi_changed(HWND window, UINT dpi) {
  if (dpi == dpi_) return;
  // Kept even with no badge showing, so that the next one is drawn at the right size.
  dpi_ = dpi;
  if (button_ && count_ > 0) apply(window);
}

void TaskbarBadge::apply(HWND window) {
  if (taskbar_ == nullptr) {
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&taskbar_))) ||
        taskbar_ == nullptr || FAILED(taskbar_->HrInit())) {
      // The object may exist although HrInit failed. Clearing the pointer makes the next apply
      // start afresh.
      if (taskbar_ != nullptr) taskbar_->Release();
      taskbar_ = nullptr;
      return;  // no taskbar to show it on
    }
  }
  HICON icon =
      count_ > 0 ? draw_badge(count_, icon_size(dpi_ != 0 ? dpi_ : GetDpiForWindow(window))) : nullptr;
  const std::wstring description =
      count_ > 0 ? std::to_wstring(count_) + (count_ == 1 ? L" unread message" : L" unread messages") : L"";
  // A null icon takes the overlay away, which is how a count of 0 clears the badge.
  taskbar_->SetOverlayIcon(window, icon, count_ > 0 ? description.c_str() : nullptr);
  // The previous icon is destroyed only after the taskbar has been given its successor.
  if (icon_ != nullptr) DestroyIcon(icon_);
  icon_ = icon;
}

void TaskbarBadge::flash(HWND window) {
  // Flashes the taskbar button until the window comes to the foreground; the zero timeout means
  // the cursor's blink rate.
  FLASHWINFO flash{sizeof(FLASHWINFO), window, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
  FlashWindowEx(&flash);
}

}  // namespace shell::platform::win32
