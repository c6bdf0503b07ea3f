/*
 * Fits a window's first rectangle into a work area, settling the size before the position.
 */
#include "core/system/first_window_rect.hpp"

#include <algorithm>

namespace shell::detail {

ScreenRect fit_first_window(const ScreenRect& work, const ScreenRect& wanted, bool center) {
  if (work.width <= 0 || work.height <= 0) return wanted;  // no work area known: as asked
  ScreenRect out = wanted;
  out.width = std::clamp(wanted.width, 1, work.width);
  out.height = std::clamp(wanted.height, 1, work.height);
  const bool clamped = out.width != wanted.width || out.height != wanted.height;
  if (center || clamped) {
    // A 1000 wide window on a 1920 wide area at x 0 starts at 460.
    out.x = work.x + (work.width - out.width) / 2;
    out.y = work.y + (work.height - out.height) / 2;
    return out;
  }
  // The size fits by now, so the upper bound is not below the lower one, as std::clamp requires.
  out.x = std::clamp(wanted.x, work.x, work.x + work.width - out.width);
  out.y = std::clamp(wanted.y, work.y, work.y + work.height - out.height);
  return out;
}

}  // namespace shell::detail
