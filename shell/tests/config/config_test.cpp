/*
 * Checks parse_config from both sides: one full document whose values must land in the matching
 * fields, and a table of bad documents whose error text must match to the letter. The result tests
 * as true on success and otherwise carries error().message, so each test asserts on it before
 * going further.
 */
#include <gtest/gtest.h>

#include "shell/config.hpp"

namespace shell {
namespace {

TEST(Config, ReadsEverySection) {
  auto config = parse_config(R"({
    "productName": "Demo", "version": "2.1.0", "identifier": "org.example.demo",
    "app": {
      "windows": [{"label": "one", "create": false}, {"label": "two"}],
      "security": {"csp": null, "freezePrototype": true, "fileProtocol": {"enabled": false, "allowedPaths": []},
                   "messagePattern": "direct", "capabilities": []},
      "globalPageApi": true, "trayIcon": null
    },
    "build": {"frontendDist": "../dist"},
    "bundle": {"icons": ["icons/32x32.png"]},
    "plugins": {}
  })");
  ASSERT_TRUE(config) << config.error().message;
  EXPECT_EQ(config->identity.product_name, "Demo");
  // Asserted rather than expected, because the indexing below would run past the end of a shorter
  // list.
  ASSERT_EQ(config->windows.size(), 2U);
  EXPECT_EQ(config->windows[0].label, "one");
  EXPECT_FALSE(config->windows[0].create);
  // The second record leaves out `create`, which must then be true.
  EXPECT_TRUE(config->windows[1].create);
  EXPECT_TRUE(config->security.freeze_prototype);
  EXPECT_TRUE(config->app.global_page_api);
  EXPECT_EQ(config->build.frontend_dist, "../dist");
  EXPECT_EQ(config->bundle.icons.size(), 1U);
}

TEST(Config, ErrorsNameTheSectionAndKey) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each level puts its own prefix before the message from below, so the first case reads from
  // `configuration` through `app` and `windows` to record 0. Records count from 0: in the third
  // case the empty one passes and record 1 fails.
  const Case cases[] = {
      {R"({"identifier": "a", "app": {"windows": [{"lable": "x"}]}})",
       "configuration: `app` is invalid: app: `windows` is invalid: window record 0: unknown key `lable`"},
      {R"({"identifier": "a", "app": {"security": {"cps": ""}}})",
       "configuration: `app` is invalid: app: `security` is invalid: security: unknown key `cps`"},
      {R"({"identifier": "a", "app": {"windows": [{}, {"width": true}]}})",
       "configuration: `app` is invalid: app: `windows` is invalid: window record 1: `width` must be a number"},
      {R"({"identifier": "a", "identifier": "b"})", "configuration: key `identifier` appears twice in one object"},
      {R"({"version": "1.0.0"})", "configuration: `identifier` is required"},
      {R"({"identifier": "a", "extra": 1})", "configuration: unknown key `extra`"},
  };
  for (const auto& [json, message] : cases) {
    auto config = parse_config(json);
    ASSERT_FALSE(config) << json;
    EXPECT_EQ(config.error().message, message);
  }
}

}  // namespace
}  // namespace shell
