/*
 * Checks that well-formed version text parses to its parts and prints back unchanged, and that
 * malformed text is refused.
 */
#include <gtest/gtest.h>

#include "shell/semver.hpp"

namespace shell {
namespace {

TEST(SemVer, ParsesAndPrints) {
  struct Case {
    const char* text;
    SemVer expected;
  };
  const Case cases[] = {
      {"1.0.0", {1, 0, 0, "", ""}},
      {"10.20.30-rc.1+build.5", {10, 20, 30, "rc.1", "build.5"}},
  };
  for (const auto& [text, expected] : cases) {
    auto v = parse_semver(text);
    ASSERT_TRUE(v) << text;
    EXPECT_EQ(*v, expected);
    EXPECT_EQ(to_string(*v), text);
  }
}

TEST(SemVer, RejectsMalformedVersions) {
  // Near misses, among them too few or too many numbers, a leading zero, an empty pre-release and
  // a `v` prefix.
  for (const char* text : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.0.x", "1.0.0-", "1.0.0+a..b", "v1.0.0"}) {
    EXPECT_FALSE(parse_semver(text)) << text;
  }
}

}  // namespace
}  // namespace shell
