// Which page notifications the program shows itself, with what text and icon.
#include <gtest/gtest.h>

#include "core/policy/notification_policy.hpp"

namespace shell::detail {
namespace {

// Runs tables of senders, texts and icon addresses through three policy functions and compares the
// results with literals. The sender and icon checks take a NavigationRules value whose first field
// is the service origin; the text check takes only the text, a bound and a flag for line breaks.
// No state passes from one test to the next, so rows can be added or moved freely.
TEST(NotificationPolicy, OnlyTheServiceOriginsAreShownByTheProgram) {
  const NavigationRules rules{"https://chat.velmoran.com", "https", "shell.localhost"};
  const std::pair<const char*, bool> cases[] = {
      {"https://chat.velmoran.com", true},
      {"https://chat.velmoran.com/", true},
      {"https://chat.velmoran.com/room/2", true},
      {"https://CHAT.velmoran.com:443", true},
      {"http://chat.velmoran.com", false},
      {"https://chat.velmoran.com:8443", false},
      {"https://evil.chat.velmoran.com", false},
      {"https://chat.velmoran.com.evil.example", false},
      {"https://shell.localhost", false},
      {"null", false},
      {"", false},
  };
  for (const auto& [sender, want] : cases)
    EXPECT_EQ(shows_notification_itself(rules, sender), want) << sender;
}

TEST(NotificationPolicy, AWindowWithoutAServiceOriginShowsNone) {
  // The service origin is empty here, so even the address that the test above accepts must be
  // refused, and the opaque origin "null" must not count as a match for an empty one.
  const NavigationRules rules{"", "https", "shell.localhost"};
  EXPECT_FALSE(shows_notification_itself(rules, "https://chat.velmoran.com"));
  EXPECT_FALSE(shows_notification_itself(rules, "null"));
}

TEST(NotificationPolicy, APagesTextIsPlainVisibleTextOfBoundedLength) {
  struct Case {
    std::string text;
    // Counts the ellipsis too: five two-byte letters with a bound of 3 give two letters and the
    // ellipsis in the third place.
    std::size_t max;
    // True keeps line breaks, with \r\n and U+2028 each becoming one \n. False turns line breaks
    // and tabs into spaces, so the text stays on one line.
    bool lines;
    std::string want;
  };
  // Malformed UTF-8 is replaced byte by byte: the surrogate bytes ED A0 80 give three U+FFFD, not
  // one. The row with a zero byte passes its length, 9, because a string built from the literal
  // alone would end at that byte.
  const Case cases[] = {
      // Markup stays text (the sender escapes it); the right-to-left override and its kin go.
      {"<a href=\"https://x\">a</a> <img src=\"file:///etc/passwd\"> <b>b</b>", 500, true,
       "<a href=\"https://x\">a</a> <img src=\"file:///etc/passwd\"> <b>b</b>"},
      {"invoice\u202Efdp.exe", 500, true, "invoicefdp.exe"},
      {"a\u2066b\u2069c\u200Fd\u200Be\u061Cf\uFEFFg", 500, true, "abcdefg"},
      {"fam\u200Dily \u200C", 500, true, "fam\u200Dily \u200C"},  // joiners stay
      {"one\ntwo\r\nthree\u2028four", 500, true, "one\ntwo\nthree\nfour"},
      {"one\ntwo\tthree\u2029", 500, false, "one two three "},
      {std::string("a\0b\x1b[31mc", 9), 500, true, "a b [31mc"},
      {"\xff\xc0\xafok\xed\xa0\x80", 500, true, "\uFFFD\uFFFD\uFFFDok\uFFFD\uFFFD\uFFFD"},
      // Cut at the bound, counted in characters, with an ellipsis; text at the bound is whole.
      {"abcdef", 4, true, "abc\u2026"},
      {"abcd", 4, true, "abcd"},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9", 3, true, "\u00e9\u00e9\u2026"},
      {"\U0001F600\U0001F600\U0001F600", 2, true, "\U0001F600\u2026"},
      {"", 4, true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(notification_text(c.text, c.max, c.lines), c.want) << c.text;
}

TEST(NotificationPolicy, ThePagesIconGoesOnlyWhenItIsOfThePagesOwnOrigin) {
  const NavigationRules rules{"https://chat.velmoran.com", "shell", "localhost"};
  const char* page = "https://chat.velmoran.com/room";
  EXPECT_TRUE(notification_icon_allowed(rules, page, "https://chat.velmoran.com/favicon.png"));
  EXPECT_FALSE(notification_icon_allowed(rules, page, "https://cdn.example/icon.png"));
  EXPECT_FALSE(notification_icon_allowed(rules, page, "file:///home/user/secret.png"));
  EXPECT_FALSE(notification_icon_allowed(rules, page, "data:image/png;base64,AAAA"));
  // Page and icon share an origin here, yet the answer is no, because that origin is not the one
  // in the rules.
  EXPECT_FALSE(notification_icon_allowed(rules, "https://idp.example/", "https://idp.example/icon.png"));
  EXPECT_FALSE(notification_icon_allowed(rules, page, ""));
}

}  // namespace
}  // namespace shell::detail
