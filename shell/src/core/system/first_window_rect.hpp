// Where a window first appears: the size its record asks for, but never larger than the work area
// of the monitor it opens on (the screen without the taskbar or panels), so that no part of the
// page starts off screen. Pure arithmetic on physical pixels; the backends read the work area and
// place the window. Not for: maximised or fullscreen windows, or later moves and sizes.
#pragma once

namespace shell::detail {

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The first outer rectangle for a window that would be `wanted` on a monitor whose work area is
// `work`. A size larger than the work area is cut to it and the window centred on the work area
// (also when `center` asks for it); a window that fits but sticks out is moved inside.
ScreenRect fit_first_window(const ScreenRect& work, const ScreenRect& wanted, bool center);

}  // namespace shell::detail
