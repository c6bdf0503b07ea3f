// Our backtracking engine (the Windows build's regex engine for URL patterns), on its own.
#include <gtest/gtest.h>

#include "ecma_regex.hpp"

using weburl::detail::EcmaRegex;

namespace {

using Groups = std::vector<std::optional<std::string_view>>;

std::optional<Groups> run(std::string_view pattern, std::string_view subject, bool ignore_case = false) {
  auto regex = EcmaRegex::compile(pattern, ignore_case);
  EXPECT_TRUE(regex) << pattern << ": " << (regex ? "" : regex.error());
  if (!regex) return std::nullopt;
  Groups groups;
  if (!regex->match(subject, &groups)) return std::nullopt;
  return groups;
}

}  // namespace

TEST(EcmaRegex, MatchesAndCapturesAsECMAScriptDoes) {
  struct Case {
    const char* pattern;
    const char* subject;
    bool match;
    Groups groups;
  };
  const Case cases[] = {
      {R"(^\/([^\/]+?)$)", "/users", true, {"users"}},
      {R"(^\/([^\/]+?)$)", "/a/b", false, {}},
      {R"(^(a+)(a*)$)", "aaa", true, {"aaa", ""}},                 // greedy takes all
      {R"(^(a+?)(a*)$)", "aaa", true, {"a", "aa"}},                // lazy takes one
      {R"(^(a|ab)(c|bcd)(d*)$)", "abcd", true, {"a", "bcd", ""}},  // alternatives in order
      {R"(^(?:x(\d)|y(\d))$)", "y7", true, {std::nullopt, "7"}},   // a group that took no part
      {R"(^(?=(\w+))\w+$)", "abc", true, {"abc"}},                 // captures in a lookahead stay
      {R"(^(?!admin)\w+$)", "administrator", false, {}},
      {R"(^(\w)\w*\1$)", "abca", true, {"a"}},  // back reference
      {R"(^[a-c\d-]{2,3}$)", "b-1", true, {}},
      {R"(^[^a-z]$)", "Q", true, {}},
      {R"(^.$)", "\xF0\x9F\x9A\xB2", true, {}},  // one code point, four bytes
      {R"(^.$)", "\n", false, {}},
      {R"(^\u{1F6B2}\u00e9$)", "\xF0\x9F\x9A\xB2\xC3\xA9", true, {}},
      {R"(^\ud83d\udeb2$)", "\xF0\x9F\x9A\xB2", true, {}},  // a surrogate pair is one code point
      {R"(^a{2}b{1,}c{0,1}$)", "aabbb", true, {}},
      {R"(^(a*)*$)", "b", false, {}},  // an empty iteration ends the loop
      {R"(^(a*)*b$)", "aab", true, {"aa"}},
      {R"(^(.*)(.*)?$)", "foobar", true, {"foobar", std::nullopt}},  // an optional copy may not match empty
      {R"(^(a)(b?)?$)", "a", true, {"a", std::nullopt}},
      {R"(^(a)(b?)?$)", "ab", true, {"a", "b"}},
      {R"(^(?:(x?)){2}$)", "", true, {""}},  // required copies may match empty
      {R"(\bfoo\b)", "a foo b", true, {}},
      {R"(^\/(.*)$)", "/caf\xC3\xA9", true, {"caf\xC3\xA9"}},  // groups are UTF-8 slices
  };
  for (const Case& c : cases) {
    auto groups = run(c.pattern, c.subject);
    EXPECT_EQ(groups.has_value(), c.match) << c.pattern << " on " << c.subject;
    if (groups && !c.groups.empty()) {
      EXPECT_EQ(*groups, c.groups) << c.pattern << " on " << c.subject;
    }
  }
}

TEST(EcmaRegex, IgnoreCaseFoldsAsciiLetters) {
  EXPECT_TRUE(run("^/Users/[a-c]+$", "/uSERS/AbC", true));
  EXPECT_FALSE(run("^/Users$", "/uSERS"));
}

TEST(EcmaRegex, RefusesWhatUnicodeModeRefusesOrWeDoNotRead) {
  for (const char* bad : {"(", "a)", "[a", "*a", "a{2,1}", "\\m", "a{", "}", "]", "[z-a]", "[\\d-z]",
                          "(?<=a)b", "\\p{L}", "\\k<x>", "(?<>a)", "\\1(a)(b)\\3", "\\"}) {
    auto regex = EcmaRegex::compile(bad, false);
    EXPECT_FALSE(regex) << bad;
    if (!regex) {
      EXPECT_FALSE(regex.error().empty());
    }
  }
  // Nesting and size are bounded.
  EXPECT_FALSE(EcmaRegex::compile(std::string(100, '(') + std::string(100, ')'), false));
  EXPECT_FALSE(EcmaRegex::compile("(((a{1000}){1000}){1000})", false));
}

TEST(EcmaRegex, HostileInputsEndWithoutExhaustingTheStack) {
  // Exponential backtracking stops at the step budget (no match); a long subject runs on the
  // engine's own stack, not the thread's.
  auto evil = EcmaRegex::compile("^(a+)+$", false);
  ASSERT_TRUE(evil);
  bool over_budget = false;
  EXPECT_FALSE(evil->match(std::string(40, 'a') + "!", nullptr, &over_budget));
  EXPECT_TRUE(over_budget);
  EXPECT_FALSE(evil->match("aaa!", nullptr, &over_budget));
  EXPECT_FALSE(over_budget) << "a plain failure is not the budget's";
  auto any = EcmaRegex::compile("^(.*)x$", false);
  ASSERT_TRUE(any);
  EXPECT_TRUE(any->match(std::string(20000, 'y') + "x", nullptr, &over_budget));
  EXPECT_FALSE(over_budget);
}
