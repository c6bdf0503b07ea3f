// Which page notifications the program shows itself.
#include <gtest/gtest.h>

#include "core/policy/notification_policy.hpp"

namespace shell::detail {
namespace {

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
  const NavigationRules rules{"", "https", "shell.localhost"};
  EXPECT_FALSE(shows_notification_itself(rules, "https://chat.velmoran.com"));
  EXPECT_FALSE(shows_notification_itself(rules, "null"));
}

}  // namespace
}  // namespace shell::detail
