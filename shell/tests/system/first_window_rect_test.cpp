/*
 * Feeds fit_first_window a work area, a wanted rectangle and a centring flag, and compares the
 * rectangle it returns with a worked one. Row labels appear in failures.
 */
#include "core/system/first_window_rect.hpp"

#include <gtest/gtest.h>

namespace shell::detail {
namespace {

struct Case {
  const char* what;
  ScreenRect work;
  ScreenRect wanted;
  bool center;
  ScreenRect expected;
};

TEST(FirstWindowRect, NeverLargerThanTheWorkAreaAndCentredWhenCut) {
  // A size cut on either axis centres the window on both: 1280 into 1024 gives x 0 and y (1040 -
  // 600) / 2 = 220. A window that fits is only slid inside: x 500 becomes 1600 - 1280 = 320, not
  // the centred 160. On the left monitor x is -1440 + (1440 - 1280) / 2 = -1360.
  const Case cases[] = {
      // 1280x800 logical at 150 % on 1920x1080 with a 48 px taskbar: 1920x1200 into 1920x1032.
      {"150 % laptop", {0, 0, 1920, 1032}, {100, 100, 1920, 1200}, false, {0, 0, 1920, 1032}},
      {"1366x768 at 100 %", {0, 0, 1366, 728}, {0, 0, 1280, 800}, false, {43, 0, 1280, 728}},
      {"fits, left where it is", {0, 0, 1920, 1040}, {200, 100, 1280, 800}, false, {200, 100, 1280, 800}},
      {"fits, centred on request", {0, 0, 1920, 1040}, {0, 0, 1280, 800}, true, {320, 120, 1280, 800}},
      {"fits, sticks out right and bottom",
       {0, 0, 1600, 900},
       {500, 300, 1280, 800},
       false,
       {320, 100, 1280, 800}},
      {"fits, sticks out left and top", {0, 0, 1600, 900}, {-50, -20, 1280, 800}, false, {0, 0, 1280, 800}},
      {"a second monitor left of the first, taskbar at its top",
       {-1440, 40, 1440, 860},
       {-1500, 0, 1280, 1000},
       false,
       {-1360, 40, 1280, 860}},
      {"only too wide", {0, 0, 1024, 1040}, {10, 10, 1280, 600}, false, {0, 220, 1024, 600}},
      {"no work area known", {0, 0, 0, 0}, {10, 20, 1280, 800}, false, {10, 20, 1280, 800}},
  };
  for (const Case& c : cases) {
    const ScreenRect got = fit_first_window(c.work, c.wanted, c.center);
    EXPECT_EQ(got, c.expected) << c.what << ": got " << got.x << "," << got.y << " " << got.width << "x"
                               << got.height;
  }
}

}  // namespace
}  // namespace shell::detail
