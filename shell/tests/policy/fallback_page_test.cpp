// The program's own page for a page that did not load: the waits between tries, and its query.
#include <gtest/gtest.h>

#include "core/policy/fallback_page.hpp"

namespace shell::detail {
namespace {

TEST(FallbackPage, TriesAfterTwoSecondsDoublingUpToAMinute) {
  std::vector<int> waits;
  for (int wait = 0, i = 0; i < 8; ++i) waits.push_back(wait = next_retry_delay_s(wait));
  EXPECT_EQ(waits, (std::vector<int>{2, 4, 8, 16, 32, 60, 60, 60}));
}

TEST(FallbackPage, TheQueryCarriesTheAddressEncoded) {
  EXPECT_EQ(fallback_query("https://chat.velmoran.com/", "refused"),
            "?url=https%3A%2F%2Fchat.velmoran.com%2F&reason=refused");
  // Nothing of the address can end the query or the attribute it is put in.
  EXPECT_EQ(fallback_query("https://a.example/?x=1&reason=tls\"><script>", "network"),
            "?url=https%3A%2F%2Fa.example%2F%3Fx%3D1%26reason%3Dtls%22%3E%3Cscript%3E&reason=network");
  EXPECT_EQ(fallback_query("https://a.example/\xc3\xa9~_-.", "tls"),
            "?url=https%3A%2F%2Fa.example%2F%C3%A9~_-.&reason=tls");
}

}  // namespace
}  // namespace shell::detail
