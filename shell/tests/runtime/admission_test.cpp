// Who counts as the shell's own local origin when a page calls.
#include <gtest/gtest.h>

#include "core/policy/app_badge.hpp"
#include "core/runtime/admission.hpp"

namespace shell::detail {
namespace {

TEST(Admission, OnlyTheExactLocalOriginsAreLocal) {
  const std::vector<std::string> protocols = {"shell"};
  struct Case {
    const char* url;
    bool local;
  };
  const Case cases[] = {
      {"shell://localhost/index.html", true},        // the origin the Linux backend serves
      {"https://shell.localhost/index.html", true},  // and the Windows backend
      {"shell://localhost:8080/", false},
      {"shell://evil.example/", false},
      {"shell://localhost.evil.example/", false},
      {"https://shell.localhost:8443/", false},
      {"http://shell.localhost/", false},
      {"https://evil.shell.localhost/", false},
      {"https://other.localhost/", false},
      {"https://localhost/", false},
      {"https://chat.example/", false},
      {"not a url", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::holds_alternative<LocalOrigin>(classify_caller(c.url, protocols)), c.local) << c.url;
  }
}

TEST(Admission, TheBadgeIsTheWindowsOwnTopDocumentsAlone) {
  // Whatever the grants: none here at all, and the badge still follows its own rule.
  const std::vector<std::string> protocols = {"shell"};
  std::mutex lock;
  struct Case {
    const char* url;
    const char* home;
    bool admitted;
  };
  const Case cases[] = {
      {"https://chat.example/room/1", "https://chat.example", true},
      {"shell://localhost/offline", "https://chat.example", true},
      {"shell://localhost/index.html", "", true},
      {"https://chat.example:8443/", "https://chat.example", false},  // another origin of the same host
      {"http://chat.example/", "https://chat.example", false},
      {"https://idp.example/login", "https://chat.example", false},
      {"https://chat.example/", "", false},  // a window with no remote page of its own
      {"not a url", "https://chat.example", false},
  };
  for (const Case& c : cases) {
    auto admitted = admit(nullptr, lock, kAppBadgeCommand, c.url, protocols, [&c] {
      return CallerLabels{"main", "main", c.home};
    });
    EXPECT_EQ(admitted.has_value(), c.admitted) << c.url;
    if (!admitted) {
      EXPECT_EQ(admitted.error().message, "Command plugin:__shell__|set_app_badge not allowed by ACL");
    }
  }
}

}  // namespace
}  // namespace shell::detail
