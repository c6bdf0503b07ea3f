// The maximised frameless window's client area, for monitor and taskbar layouts.
#include <gtest/gtest.h>

#include "platform/win32/win32_maximized_area.hpp"

using shell::platform::win32::AutoHideEdges;
using shell::platform::win32::maximized_area;

namespace {

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// A pixel is given up only on an edge where a bar hides and the work area still reaches the
// monitor's edge. Without that pixel a maximised window would cover the edge the hidden bar is
// brought back from.
TEST(MaximizedArea, TheWorkAreaLessAPixelWhereATaskbarHides) {
  struct Case {
    const char* what;
    RECT monitor, work;
    // The flags run left, top, right, bottom, as in a RECT; empty braces mean no hidden bar.
    AutoHideEdges autohide;
    RECT want;
  };
  // The pixel always moves inward, also at negative coordinates: a top of -1080 becomes -1079, and
  // a right of 0 becomes -1. In the last case the work area ends at 1040, short of 1080, so
  // nothing more is taken.
  const Case cases[] = {
      {"taskbar at the bottom", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {}, {0, 0, 1920, 1040}},
      {"taskbar on the left", {0, 0, 1920, 1080}, {62, 0, 1920, 1080}, {}, {62, 0, 1920, 1080}},
      {"no taskbar on this monitor", {1920, 0, 4480, 1440}, {1920, 0, 4480, 1440}, {}, {1920, 0, 4480, 1440}},
      {"auto-hiding at the bottom",
       {0, 0, 1920, 1080},
       {0, 0, 1920, 1080},
       {false, false, false, true},
       {0, 0, 1920, 1079}},
      {"auto-hiding at the top of a monitor above",
       {0, -1080, 1920, 0},
       {0, -1080, 1920, 0},
       {false, true, false, false},
       {0, -1079, 1920, 0}},
      {"auto-hiding on the left of a monitor on the right",
       {1920, 0, 3840, 1080},
       {1920, 0, 3840, 1080},
       {true, false, false, false},
       {1921, 0, 3840, 1080}},
      {"auto-hiding on the right of a monitor on the left",
       {-1280, 0, 0, 1024},
       {-1280, 0, 0, 1024},
       {false, false, true, false},
       {-1280, 0, -1, 1024}},
      {"another bar holds that edge already",
       {0, 0, 1920, 1080},
       {0, 0, 1920, 1040},
       {false, false, false, true},
       {0, 0, 1920, 1040}},
  };
  // The work area goes first here, though the table lists the monitor first. Both are RECTs, so
  // the compiler would not notice a swap.
  for (const Case& c : cases)
    EXPECT_TRUE(same(maximized_area(c.work, c.monitor, c.autohide), c.want)) << c.what;
}
