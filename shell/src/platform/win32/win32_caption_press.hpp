// A press on a bar the program draws above the page (the origin strip, the program's own title bar)
// acts as on the window's caption: a drag moves the window, a double click maximises or restores it.
#pragma once

#include <windows.h>

namespace shell::platform::win32 {

// For a message of the bar's own window: true when it was a press, now handed to `frame`.
inline bool press_as_caption(HWND frame, UINT message) {
  if (message == WM_LBUTTONDOWN) {
    // The system's move loop starts from where the cursor is, as from the caption.
    POINT cursor{};
    GetCursorPos(&cursor);
    ReleaseCapture();
    SendMessageW(frame, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
    return true;
  }
  if (message == WM_LBUTTONDBLCLK) {
    PostMessageW(frame, WM_SYSCOMMAND, IsZoomed(frame) ? SC_RESTORE : SC_MAXIMIZE, 0);
    return true;
  }
  return false;
}

}  // namespace shell::platform::win32
