/*
 * Checks that a compiled glob must cover the whole label, and that malformed patterns fail at
 * compile time.
 */
#include <gtest/gtest.h>

#include "weburl/glob.hpp"

namespace weburl {
namespace {

TEST(Glob, MatchesWholeLabels) {
  struct Case {
    const char* pattern;
    const char* label;
    bool match;
  };
  // A "]" right after the opening bracket and a "-" before the closing one are plain members of
  // the class. "?" takes one code point, so it covers the two bytes of "é".
  const Case cases[] = {
      {"main", "main", true},       {"main", "Main", false},     {"main", "main ", false},
      {"main", "mainx", false},     {"main", "", false},         {"", "", true},
      {"*", "", true},              {"*", "anything", true},     {"main*", "main-2", true},
      {"*-2", "main-2", true},      {"m*n", "main", true},       {"m*n", "mai", false},
      {"m?in", "main", true},       {"m?in", "min", false},      {"w[0-9]", "w7", true},
      {"w[0-9]", "wx", false},      {"w[!0-9]", "wx", true},     {"w[^0-9]", "w7", false},
      {"w[]]", "w]", true},         {"w[a-]", "w-", true},       {"\\*", "*", true},
      {"\\*", "x", false},          {"a\\?", "a?", true},        {"*a*b*", "xaybz", true},
      {"*a*b*", "xbya", false},     {"?", "é", true},            {"[é-ë]", "ê", true},
      {"**x", "abcx", true},
      // An overlong form of "*" is no wildcard, and a stray byte is one character of its own.
      {"a\xC0\xAA", "abc", false}, {"a\xC0\xAA", "a\xC0\xAA", true}, {"?", "\xC0", true},
  };
  for (const auto& [pattern, label, match] : cases) {
    // Each pattern here must compile; the ASSERT ends the test before an error result could be
    // dereferenced.
    auto glob = Glob::compile(pattern);
    ASSERT_TRUE(glob) << pattern;
    EXPECT_EQ(glob->matches(label), match) << pattern << " vs " << label;
  }
}

TEST(Glob, RejectsMalformedPatterns) {
  // In turn: two classes left open, a backslash with nothing to escape, and a range that runs
  // backwards.
  for (const char* pattern : {"w[0-9", "[", "trailing\\", "[z-a]"}) {
    auto glob = Glob::compile(pattern);
    ASSERT_FALSE(glob) << pattern;
    EXPECT_FALSE(glob.error().message.empty());
  }
}

}  // namespace
}  // namespace weburl
