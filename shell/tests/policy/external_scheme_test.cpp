// A navigation to a scheme another program handles: only the user's press in the window's own
// documents opens it, only a mail link, at most one a second.
#include <gtest/gtest.h>

#include "core/policy/external_scheme.hpp"

namespace shell::detail {
namespace {

const NavigationRules kRules{"https://chat.example", "https", "shell.localhost"};

TEST(ExternalSchemes, OnlyTheUsersPressInTheWindowsOwnDocumentsOpensAMailLink) {
  struct Case {
    const char* url;
    const char* origin;
    bool user;
    ExternalScheme want;
  };
  const Case cases[] = {
      {"mailto:a@example.com", "https://chat.example", true, ExternalScheme::open_outside},
      {"mailto:a@example.com", "https://shell.localhost", true, ExternalScheme::open_outside},
      {"mailto:a@example.com", "https://chat.example", false, ExternalScheme::refuse},
      // A frame or a page of another origin, one that only looks like the service's, none at all.
      {"mailto:a@example.com", "https://evil.example", true, ExternalScheme::refuse},
      {"mailto:a@example.com", "https://chat.example.evil.example", true, ExternalScheme::refuse},
      {"mailto:a@example.com", "http://chat.example", true, ExternalScheme::refuse},
      {"mailto:a@example.com", "https://chat.example:8443", true, ExternalScheme::refuse},
      {"mailto:a@example.com", "", true, ExternalScheme::refuse},
      {"mailto:a@example.com", "null", true, ExternalScheme::refuse},
      {"mailto:a@example.com", "https://chat.example/room", true, ExternalScheme::refuse},
      {"mailto:a@example.com", "https://x@chat.example", true, ExternalScheme::refuse},
      // Other programs' schemes are never launched, whoever asks.
      {"ms-settings:privacy", "https://chat.example", true, ExternalScheme::refuse},
      {"tel:+15551234", "https://chat.example", true, ExternalScheme::refuse},
      {"file:///C:/Windows/System32/calc.exe", "https://chat.example", true, ExternalScheme::refuse},
      {"not a url", "https://chat.example", true, ExternalScheme::refuse},
  };
  for (const Case& c : cases) {
    NewWindowLimiter limiter;
    EXPECT_EQ(decide_external_scheme(kRules, {c.url, c.origin, c.user}, limiter, 0), c.want)
        << c.url << " from " << c.origin << (c.user ? " (user)" : "");
  }
}

TEST(ExternalSchemes, OnlySchemesTheEngineDoesNotLoadItselfGoToAnotherProgram) {
  const std::pair<const char*, bool> cases[] = {
      {"mailto:a@example.com", true},
      {"MAILTO:a@example.com", true},
      {"ms-settings:privacy", true},
      {"tel:+15551234", true},
      {"zoommtg://zoom.us/join", true},
      {"https://chat.example/", false},
      {"http://example.com/", false},
      {"file:///C:/x.txt", false},
      {"about:blank", false},
      {"data:text/html,x", false},
      {"blob:https://chat.example/1", false},
      {"javascript:alert(1)", false},
      // The engine's own pages and views stay with the window's navigation rule.
      {"view-source:https://chat.example/", false},
      {"edge://settings", false},
      {"chrome://version", false},
      {"devtools://devtools/bundled/inspector.html", false},
      {"filesystem:https://chat.example/temporary/x", false},
      {"not a url", false},
  };
  for (const auto& [url, other] : cases) EXPECT_EQ(is_other_programs_scheme(kRules, url), other) << url;
  // The local scheme where it is not https (Linux's shell://localhost) is the program's own.
  EXPECT_FALSE(
      is_other_programs_scheme({"https://chat.example", "shell", "localhost"}, "shell://localhost/x"));
}

TEST(ExternalSchemes, AtMostOneASecondWithTheNewWindowLinks) {
  NewWindowLimiter limiter;
  const ExternalSchemeRequest mail{"mailto:a@example.com", "https://chat.example", true};
  EXPECT_EQ(decide_external_scheme(kRules, mail, limiter, 1000), ExternalScheme::open_outside);
  EXPECT_EQ(decide_external_scheme(kRules, mail, limiter, 1500), ExternalScheme::refuse);
  // A link for a new window shares the limit.
  EXPECT_TRUE(limiter.may_open("https://example.com/", true, 2100));
  EXPECT_EQ(decide_external_scheme(kRules, mail, limiter, 2600), ExternalScheme::refuse);
  EXPECT_EQ(decide_external_scheme(kRules, mail, limiter, 3200), ExternalScheme::open_outside);
}

}  // namespace
}  // namespace shell::detail
