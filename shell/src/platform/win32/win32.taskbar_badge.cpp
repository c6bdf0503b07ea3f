#include <windows.h>
// After windows.h:
#include <shobjidl.h>

#include <string>

#include "platform/win32/win32_taskbar_badge.hpp"

namespace shell::platform::win32 {
namespace {

// The overlay: 16 by 16 pixels (the system scales it), a red disc and the count in white.
HICON draw_badge(int count) {
  constexpr int kSize = 16;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kSize;
  info.bmiHeader.biHeight = -kSize;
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
  Ellipse(dc, 0, 0, kSize + 1, kSize + 1);
  HFONT font = CreateFontW(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Segoe UI");
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  std::wstring text = count > 9 ? L"9+" : std::to_wstring(count);
  RECT box{0, 0, kSize, kSize};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  GdiFlush();
  SelectObject(dc, old_font);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_bitmap);
  DeleteObject(font);
  DeleteObject(red);
  DeleteDC(dc);
  // GDI leaves alpha at 0: whatever was drawn on is opaque, the rest stays clear.
  auto* pixel = static_cast<DWORD*>(bits);
  for (int i = 0; i < kSize * kSize; ++i) {
    if ((pixel[i] & 0x00ffffff) != 0) pixel[i] |= 0xff000000;
  }
  HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, nullptr);
  ICONINFO icon{TRUE, 0, 0, mask, color};
  HICON result = CreateIconIndirect(&icon);
  DeleteObject(mask);
  DeleteObject(color);
  return result;
}

}  // namespace

TaskbarBadge::~TaskbarBadge() {
  if (taskbar_ != nullptr) taskbar_->Release();
  if (icon_ != nullptr) DestroyIcon(icon_);
}

void TaskbarBadge::show(HWND window, int count) {
  if (count == count_) return;
  if (taskbar_ == nullptr) {
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&taskbar_))) ||
        taskbar_ == nullptr || FAILED(taskbar_->HrInit())) {
      if (taskbar_ != nullptr) taskbar_->Release();
      taskbar_ = nullptr;
      return;  // no taskbar to show it on
    }
  }
  count_ = count;
  HICON icon = count > 0 ? draw_badge(count) : nullptr;
  const std::wstring description =
      count > 0 ? std::to_wstring(count) + (count == 1 ? L" unread message" : L" unread messages") : L"";
  taskbar_->SetOverlayIcon(window, icon, count > 0 ? description.c_str() : nullptr);
  if (icon_ != nullptr) DestroyIcon(icon_);
  icon_ = icon;
}

void TaskbarBadge::flash(HWND window) {
  FLASHWINFO flash{sizeof(FLASHWINFO), window, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
  FlashWindowEx(&flash);
}

}  // namespace shell::platform::win32
