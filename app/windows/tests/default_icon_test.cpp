// The default window icon, read back from this test program's copy of the executable's resources
// by the shell's loader, and carried by the application context.
#include <windows.h>

#include <gtest/gtest.h>

#include "lib/context.hpp"

namespace {

std::array<int, 4> pixel(const shell::Icon& icon, unsigned x, unsigned y) {
  const std::size_t at = (std::size_t{y} * icon.width + x) * 4;
  return {icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2], icon.rgba[at + 3]};
}

}  // namespace

TEST(DefaultWindowIcon, IsTheIconGroupAtTheSystemSizeAsRgba) {
  auto icon = shell::load_default_window_icon();
  ASSERT_TRUE(icon) << icon.error().message;
  const int size = GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32;
  EXPECT_EQ(icon->width, static_cast<unsigned>(size));
  EXPECT_EQ(icon->height, static_cast<unsigned>(size));
  ASSERT_EQ(icon->rgba.size(), std::size_t{icon->width} * icon->height * 4);
  ASSERT_EQ(size, 32) << "the pixel checks below are for the 32 px image";
  // Red, green, blue, alpha: a transparent corner, the violet square, the white bubble.
  EXPECT_EQ(pixel(*icon, 0, 0)[3], 0);
  EXPECT_EQ(pixel(*icon, 16, 1), (std::array<int, 4>{120, 90, 253, 255}));  // top of the gradient
  EXPECT_EQ(pixel(*icon, 8, 9), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST(DefaultWindowIcon, TheApplicationContextCarriesIt) {
  shell::Context context = velmoran::generate_context();
  ASSERT_TRUE(context.default_window_icon);
  EXPECT_EQ(context.default_window_icon->width, 32u);
}
