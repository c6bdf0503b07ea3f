// The default-icon loader's other paths, each in a program whose icon group 32512 is an old-style
// bitmap icon: alpha taken from the mask when every alpha is 0, and a monochrome icon refused.
#include <windows.h>

#include <gtest/gtest.h>

#include <string_view>

#include "shell/context.hpp"

TEST(DefaultWindowIconPaths, FromThisProgramsIcon) {
  auto icon = shell::load_default_window_icon();
  if (std::string_view(ICON_CASE) == "mono") {
    ASSERT_FALSE(icon);
    EXPECT_EQ(icon.error().message, "monochrome icons are not supported");
    return;
  }
  ASSERT_TRUE(icon) << icon.error().message;
  ASSERT_EQ(icon->width, 32u);
  auto at = [&](unsigned x, unsigned y) {
    const std::size_t i = (std::size_t{y} * icon->width + x) * 4;
    return std::array<int, 4>{icon->rgba[i], icon->rgba[i + 1], icon->rgba[i + 2], icon->rgba[i + 3]};
  };
  EXPECT_EQ(at(3, 10), (std::array<int, 4>{255, 0, 0, 255}));  // opaque where the mask is 0
  EXPECT_EQ(at(28, 10)[3], 0);                                  // transparent where it is 1
}
