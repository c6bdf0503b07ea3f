// URL pattern behaviour the WPT data does not cover: sharing between threads, error values, and the
// shape the access policy relies on (a scheme and host, any path, query and fragment).
#include <gtest/gtest.h>

#include <thread>

#include "weburl/pattern.hpp"

namespace weburl {
namespace {

// Runs each URL through test() and both matches() overloads, so the three paths must agree.
TEST(UrlPattern, ServiceOriginPatternAcceptsOnlyThatOriginOverHttps) {
  UrlPatternInit init = *parse_constructor_string("https://chat.velmoran.com");
  // Path, query and fragment are opened explicitly. The port is not, which is why the :8443 case
  // must fail.
  init.pathname = "*";
  init.search = "*";
  init.hash = "*";
  auto pattern = UrlPattern::create(init);
  ASSERT_TRUE(pattern) << pattern.error().message;
  struct Case {
    const char* url;
    bool match;
  };
  // The upper-case host and ":443" match because URL parsing lowercases the host and drops the
  // default port. "user@" matches because the pattern leaves the username open. The two lookalikes
  // carry the expected host text in the path or as a prefix of a longer host.
  const Case cases[] = {
      {"https://chat.velmoran.com/", true},
      {"https://chat.velmoran.com/channels/42?tab=1#m7", true},
      {"https://CHAT.velmoran.com:443/x", true},
      {"http://chat.velmoran.com/", false},
      {"https://chat.velmoran.com:8443/", false},
      {"https://evil.com/https://chat.velmoran.com/", false},
      {"https://chat.velmoran.com.evil.com/", false},
      {"https://user@chat.velmoran.com/", true},
      {"not a url", false},
  };
  for (const auto& [url, match] : cases) {
    auto tested = pattern->test(std::string(url));
    // Even "not a url" must give a value here: unparsable input is a false result, not an error.
    ASSERT_TRUE(tested) << url;
    EXPECT_EQ(*tested, match) << url;
    EXPECT_EQ(pattern->matches(std::string_view(url)), match) << url;
    // The overload for parsed URLs is skipped where parsing fails, since there is no Url to pass.
    if (auto parsed = parse(url)) {
      EXPECT_EQ(pattern->matches(*parsed), match) << url;
    }
  }
}

TEST(UrlPattern, ErrorsAreValuesWithMessages) {
  struct Case {
    UrlPatternInput input;
    std::optional<std::string_view> base;
  };
  // In turn: no base for a relative string, an unclosed group, a repeated group name, a broken
  // character class, an init object with a separate base, and a base that does not parse.
  const Case cases[] = {
      {std::string("/relative/without/base"), std::nullopt},
      {std::string("https://example.com/(unclosed"), std::nullopt},
      {std::string("https://example.com/:id/:id"), std::nullopt},
      {std::string("https://example.com/([)"), std::nullopt},
      {UrlPatternInit{.pathname = "/x"}, "https://example.com/"},
      {std::string("/x"), "not a url"},
  };
  for (const auto& [input, base] : cases) {
    auto pattern = UrlPattern::create(input, base);
    ASSERT_FALSE(pattern);
    EXPECT_FALSE(pattern.error().message.empty());
  }
  // Deeply nested classes in a custom group are refused, not followed down the stack.
  auto deep = UrlPattern::create(
      UrlPatternInit{.pathname = "/(" + std::string(100000, '[') + "a" + std::string(100000, ']') + ")"});
  ASSERT_FALSE(deep);
  // The pattern itself is valid, so the error must come from exec(), which refuses a base URL
  // beside an init object instead of reporting no match.
  auto pattern = *UrlPattern::create(std::string("https://example.com/*"));
  auto misuse = pattern.exec(UrlPatternInit{.pathname = "/"}, "https://example.com/");
  ASSERT_FALSE(misuse);
  EXPECT_FALSE(misuse.error().message.empty());
}

TEST(UrlPattern, MalformedUtf8NeverPassesForPatternSyntax) {
  // Overlong forms of "\\", "*", ":" and "(" read as bytes that are not valid UTF-8, whether
  // they end the pattern or not; a pattern built from them never throws.
  for (std::string text : {"https://h/a\xC1\x9C", "https://h/{s}\xC1\x9C", "hthttp{s}?:/\x9A:h\xDE\xA3\x9B\xC1\x9C",
                           "https://h/\xC0\xAA", "https://h/\xC0\xBAid", "https://h/\xC0\xA8x)", "https://h/\xE0\x80",
                           "https://h/\xF4\x90\x80\x80", "https://h/\xED\xA0\x80"}) {
    // Both settings matter because literal text is compared directly when case counts, but goes
    // through the regexp when it is ignored.
    for (bool ignore_case : {false, true}) {
      auto pattern = UrlPattern::create(text, std::nullopt, UrlPatternOptions{.ignore_case = ignore_case});
      // Refusing such a pattern is acceptable as long as the error has a message.
      if (!pattern) {
        EXPECT_FALSE(pattern.error().message.empty()) << text;
        continue;
      }
      EXPECT_FALSE(pattern->matches("https://h/abc")) << text;
      EXPECT_FALSE(pattern->has_regexp_groups()) << text;
    }
  }
}

TEST(UrlPattern, GroupsIgnoreCaseAndRegexpFlag) {
  // The custom group sets the regexp flag, and "Users" can match "users" below just because case
  // is ignored.
  auto pattern = *UrlPattern::create(std::string("https://example.com/Users/:id(\\d+)/*"), std::nullopt,
                                     UrlPatternOptions{.ignore_case = true});
  EXPECT_TRUE(pattern.has_regexp_groups());
  auto result = pattern.exec(std::string("https://example.com/users/42/photos/1"));
  // The outer check is for an error, the inner one for a match.
  ASSERT_TRUE(result && *result);
  const auto& groups = (*result)->pathname.groups;
  ASSERT_EQ(groups.size(), 2U);
  EXPECT_EQ(groups[0].first, "id");
  EXPECT_EQ(groups[0].second, "42");
  // The unnamed wildcard is named by number, starting at "0"; the named group before it does not
  // use one up.
  EXPECT_EQ(groups[1].first, "0");
  EXPECT_EQ(groups[1].second, "photos/1");
  EXPECT_FALSE(*pattern.test(std::string("https://example.com/users/x/y")));
}

TEST(UrlPattern, VFlagClassSetsWork) {
  struct Case {
    const char* pathname;
    const char* input;
    bool match;
  };
  // "--" subtracts, so "[\\d--[5-9]]" leaves 0 to 4: 3 fits and 7 does not. "&&" intersects,
  // leaving the vowels. A leading "^" negates the finished set: a to z without q, negated, accepts
  // q and rejects r. "[^]" takes any one character, so "/xy" is too long.
  const Case cases[] = {
      {"/([\\d--[5-9]])", "/3", true},     {"/([\\d--[5-9]])", "/7", false},
      {"/([[a-c][x-z]])", "/y", true},       {"/([[a-c][x-z]])", "/m", false},
      {"/([[a-z]&&[aeiou]])", "/e", true},   {"/([[a-z]&&[aeiou]])", "/t", false},
      {"/([^[a-z]--[q]])", "/q", true},      {"/([^[a-z]--[q]])", "/r", false},
      {"/([^])", "/x", true},               {"/([^])", "/xy", false},
  };
  for (const auto& [pathname, input, match] : cases) {
    auto pattern = UrlPattern::create(UrlPatternInit{.pathname = pathname});
    ASSERT_TRUE(pattern) << pathname << ": " << pattern.error().message;
    // Just the path is given; the other components are empty, and the pattern's wildcards accept
    // that.
    UrlPatternInit in{.pathname = input};
    EXPECT_EQ(*pattern->test(in), match) << pathname << " vs " << input;
  }
}

TEST(UrlPattern, OneCompiledPatternServesManyThreads) {
  // The digit group keeps the path off the literal and wildcard shortcuts, so the threads run the
  // regexp itself.
  const auto pattern = *UrlPattern::create(std::string("https://*.example.com/:section/(\\d+)"));
  std::vector<std::thread> threads;
  std::atomic<int> matches{0};
  for (int t = 0; t < 4; ++t) {
    // Each thread works on its own copy of the pattern, while the counter is shared and therefore
    // atomic.
    threads.emplace_back([copy = pattern, &matches, t] {
      for (int i = 0; i < 2000; ++i) {
        std::string url = "https://a" + std::to_string(t) + ".example.com/s/" + std::to_string(i);
        if (*copy.test(url)) ++matches;
        // The added "x" breaks the digit group, so a wrong match here lowers the count.
        if (*copy.test(url + "x")) --matches;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Four threads with 2000 matching URLs each give 8000; a missed match or a false one shifts the
  // total.
  EXPECT_EQ(matches.load(), 8000);
}

}  // namespace
}  // namespace weburl
