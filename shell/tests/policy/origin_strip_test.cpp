// What the program's own strip says over a foreign document, and which documents get page scripts.
#include <gtest/gtest.h>

#include "core/policy/origin_strip.hpp"

namespace shell::detail {
namespace {

const NavigationRules kRules{"https://chat.example", "shell", "localhost"};

TEST(OriginStrip, SaysWhichOriginTheTopFrameShows) {
  struct Case {
    const char* url;
    const char* label;  // nullptr: no strip
  };
  const Case cases[] = {
      {"https://chat.example/room/1", nullptr},
      {"shell://localhost/offline?x", nullptr},
      {"https://idp.example/login?next=/x#frag", "https://idp.example"},
      {"https://chat.example:8443/", "https://chat.example:8443"},  // another origin of the same host
      {"https://chat.example.evil.test/", "https://chat.example.evil.test"},
      {"http://chat.example/", "Not secure \u2014 http://chat.example"},
      {"http://idp.example:8080/a", "Not secure \u2014 http://idp.example:8080"},
      {"https://user:pw@idp.example/", "https://idp.example"},  // no credentials shown
      {"shell://elsewhere/", "shell:"},
      {"data:text/html,<h1>Velmoran</h1>", "data:"},
      {"about:blank", "about:"},
      {"not a url", "an unknown address"},
  };
  for (const Case& c : cases) {
    auto text = origin_strip_text(kRules, c.url);
    if (c.label == nullptr) {
      EXPECT_FALSE(text) << c.url;
    } else {
      ASSERT_TRUE(text) << c.url;
      EXPECT_EQ(origin_strip_label(*text), c.label) << c.url;
    }
  }
  EXPECT_EQ(back_button_label("Velmoran Chat"), "Back to Velmoran Chat");
}

TEST(OriginStrip, PageScriptsRunOnlyInTheWindowsOwnOrigins) {
  const std::string guarded = only_in_own_origins(kRules, "run();");
  EXPECT_EQ(guarded,
            "if ([\"https://chat.example\",\"shell://localhost\"].indexOf(location.protocol + '//' + "
            "location.host) "
            "!== -1) {\nrun();\n}\n");
  // A window of embedded files only: the local origin alone. A script ending in a line comment still
  // closes the block.
  const std::string local_only = only_in_own_origins({"", "shell", "localhost"}, "run(); // done");
  EXPECT_NE(local_only.find("[\"shell://localhost\"]"), std::string::npos);
  EXPECT_TRUE(local_only.ends_with("// done\n}\n"));
}

}  // namespace
}  // namespace shell::detail
