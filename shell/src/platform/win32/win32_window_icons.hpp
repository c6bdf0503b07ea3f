// The program's icon on a window's caption, taskbar button and Alt+Tab, at the sizes of the
// window's DPI: the executable's icon group 32512 (which has frames for 100, 125, 150 and 200 %),
// set again when the window moves to a monitor of another DPI. Not for: the taskbar's overlay
// (win32_taskbar_badge.hpp) or the default icon's pixels (win32_ui.hpp).
#pragma once

#include <windows.h>

#include "shell/context.hpp"

namespace shell::platform::win32 {

class WindowIcons {
 public:
  // `fallback`: the icon to use where the executable has no icon group (drawn by the system at
  // each size); may be null.
  explicit WindowIcons(const Icon* fallback = nullptr);
  ~WindowIcons();
  WindowIcons(const WindowIcons&) = delete;
  WindowIcons& operator=(const WindowIcons&) = delete;

  // Sets the big and the small icon of `hwnd` for `dpi` (0: the window's own).
  void apply(HWND hwnd, UINT dpi = 0);

 private:
  HICON big_ = nullptr;
  HICON small_ = nullptr;
  HICON fallback_ = nullptr;  // made from the fallback's pixels, used for both
};

}  // namespace shell::platform::win32
