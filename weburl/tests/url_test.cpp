// Behaviour of the URL API that the WPT data does not pin down: error values and invalid UTF-8.
#include <gtest/gtest.h>

#include "weburl/url.hpp"

namespace weburl {
namespace {

// The empty path becomes "/" in href, while origin carries no path, and both spellings compare
// equal.
TEST(Url, ServiceOriginGetsRootPath) {
  auto url = parse("https://chat.velmoran.com");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "https://chat.velmoran.com/");
  EXPECT_EQ(url->origin(), "https://chat.velmoran.com");
  EXPECT_EQ(*url, *parse("https://chat.velmoran.com/"));
}

TEST(Url, FailuresAreValuesWithAMessage) {
  // In order: no scheme and no base (twice), an empty host, an unclosed IPv6 bracket, a port above
  // 65535, and a space in the host.
  for (const char* input : {"", "index.html", "https://", "http://[::1", "http://a:99999/", "http://exa mple/"}) {
    auto url = parse(input);
    ASSERT_FALSE(url) << input;
    EXPECT_FALSE(url.error().message.empty()) << input;
  }
}

TEST(Url, InvalidUtf8IsReadAsReplacementCharacter) {
  // The literal is split because \xFF would otherwise take the following b as a hex digit. The
  // truncated sequence E2 82 yields one replacement character, not two.
  auto url = parse("https://example.com/a\xFF" "b?\xC3#\xE2\x82");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "https://example.com/a%EF%BF%BDb?%EF%BF%BD#%EF%BF%BD");
}

TEST(Url, ReparsingASerialisedUrlGivesTheSameUrl) {
  // Without the "/." the path would begin with "//" and be read back as a host.
  for (const char* input : {"web+demo:/.//not-a-host/", "file:///C:/x/../y", "http://[1:0:0:0:0:0:0:1]/",
                            "sc://\xC3\xA9/p?q#f", "http://0x7f.1/"}) {
    auto first = parse(input);
    ASSERT_TRUE(first) << input;
    auto second = parse(first->href());
    ASSERT_TRUE(second) << first->href();
    EXPECT_EQ(first->href(), second->href());
  }
}

}  // namespace
}  // namespace weburl
