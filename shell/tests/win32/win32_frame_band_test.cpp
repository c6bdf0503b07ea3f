// The frameless window's sizing band: measured from the system's metrics, the client rectangle
// inside it, and the codes its points answer with.
#include <gtest/gtest.h>

#include <map>

#include "platform/win32/win32_frame_band.hpp"

using shell::platform::win32::around_band;
using shell::platform::win32::band_hit_test;
using shell::platform::win32::frame_band;
using shell::platform::win32::FrameBand;
using shell::platform::win32::inside_band;

namespace {

// RECT is a plain C struct without operator==, so the four edges are compared by hand. A mismatch
// reports only false, not the coordinates.
bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(FrameBand, TheSizingFrameAndItsPaddingBesideAndBelowTheFrameAloneAtTheTop) {
  // A fake system whose metrics differ from one another, so that each one shows where it went.
  const std::map<int, int> metrics{{SM_CXSIZEFRAME, 5}, {SM_CYSIZEFRAME, 6}, {SM_CXPADDEDBORDER, 3}};
  // The lookup uses at(), so a request for a metric outside the map throws and fails the test. The
  // sides get 5 + 3 = 8 and the bottom 6 + 3 = 9, while the top strip stays at 6 because the
  // padding is left out.
  const FrameBand band = frame_band([&](int metric) { return metrics.at(metric); });
  EXPECT_EQ(band.side, 8);
  EXPECT_EQ(band.bottom, 9);
  EXPECT_EQ(band.top_strip, 6);
}

TEST(FrameBand, TheClientAreaLeavesTheTopWhereItIs) {
  // Three different widths, so that a swapped side, bottom or strip would show. Left becomes 100 +
  // 8, right 900 - 8 and bottom 650 - 9; the strip's 4 must not move the top, since it lies over
  // the page. Going back out must give the starting rectangle.
  const FrameBand band{8, 9, 4};
  const RECT window{100, 50, 900, 650};
  const RECT client = inside_band(window, band);
  EXPECT_TRUE(same(client, RECT{108, 50, 892, 641}));
  EXPECT_TRUE(same(around_band(client, band), window));
}

TEST(FrameBand, EachPointAnswersWithItsEdgeOrCorner) {
  const FrameBand band{8, 8, 4};
  // Right and bottom are exclusive: x 899 is the last column inside the window, and y 650 is
  // already outside.
  const RECT w{100, 50, 900, 650};  // the page: x 108..891, y 50..641
  struct Case {
    const char* what;
    POINT p;
    LRESULT code;
  };
  // A point on the band counts as a corner when it is within 12 pixels of both edges. Along the
  // top strip, x 111 is still the corner and 112 is not; down the left frame, y 61 is and 62 is
  // not. At the lower right the corner rows begin at 650 - 12 = 638, so 637 answers as the plain
  // right frame.
  const Case cases[] = {
      {"left frame", {100, 300}, HTLEFT},
      {"left frame, its inner pixel", {107, 300}, HTLEFT},
      {"the page's first column", {108, 300}, HTCLIENT},
      {"right frame", {892, 300}, HTRIGHT},
      {"right frame, its outer pixel", {899, 300}, HTRIGHT},
      {"the page's last column", {891, 300}, HTCLIENT},
      {"bottom frame", {500, 642}, HTBOTTOM},
      {"the page's last row", {500, 641}, HTCLIENT},
      {"top strip", {500, 50}, HTTOP},
      {"top strip, its last row", {500, 53}, HTTOP},
      {"below the top strip", {500, 54}, HTCLIENT},
      {"top-left, in the frame", {100, 50}, HTTOPLEFT},
      {"top-left, the strip inside the page", {111, 51}, HTTOPLEFT},
      {"top strip past the corner's reach", {112, 51}, HTTOP},
      {"top-left, the frame below the strip", {102, 61}, HTTOPLEFT},
      {"left frame below the corner's reach", {102, 62}, HTLEFT},
      {"top-right, in the frame", {899, 50}, HTTOPRIGHT},
      {"top-right, the strip inside the page", {888, 52}, HTTOPRIGHT},
      {"bottom-left", {100, 649}, HTBOTTOMLEFT},
      {"bottom-left, the bottom frame beside it", {111, 645}, HTBOTTOMLEFT},
      {"bottom-left, the left frame above it", {104, 640}, HTBOTTOMLEFT},
      {"bottom-right", {899, 649}, HTBOTTOMRIGHT},
      {"bottom-right, the right frame above it", {895, 640}, HTBOTTOMRIGHT},
      {"the right frame above the corner's reach", {895, 637}, HTRIGHT},
      {"the page's middle", {500, 300}, HTCLIENT},
      {"outside the window", {99, 300}, HTNOWHERE},
      {"below the window", {500, 650}, HTNOWHERE},
  };
  for (const Case& c : cases) EXPECT_EQ(band_hit_test(w, band, c.p), c.code) << c.what;
}
