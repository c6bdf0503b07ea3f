// Where a maximised frameless window's client area goes: the work area of the monitor it is being
// maximised on, less one pixel at each monitor edge where an auto-hiding taskbar waits (a window
// that covers the whole edge would keep the taskbar from being revealed).
#pragma once

#include <windows.h>

namespace shell::platform::win32 {

struct AutoHideEdges {
  bool left = false;
  bool top = false;
  bool right = false;
  bool bottom = false;
};

inline RECT maximized_area(const RECT& work, const RECT& monitor, AutoHideEdges autohide) {
  RECT area = work;
  // An auto-hiding taskbar reserves nothing: where the work area reaches the monitor's edge.
  if (autohide.left && area.left == monitor.left) area.left += 1;
  if (autohide.top && area.top == monitor.top) area.top += 1;
  if (autohide.right && area.right == monitor.right) area.right -= 1;
  if (autohide.bottom && area.bottom == monitor.bottom) area.bottom -= 1;
  return area;
}

// The maximised client area on the monitor nearest `proposed` (the window rectangle the system
// proposes), with the system's taskbars.
RECT maximized_area_for(const RECT& proposed);

}  // namespace shell::platform::win32
