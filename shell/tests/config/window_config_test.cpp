/*
 * Checks how one window record in JSON becomes a WindowConfig, and how the text of a window's URL
 * picks its kind. An empty record pins the defaults; the tables then feed small records, either
 * checking the resulting field or comparing the whole error message. One bad key fails the whole
 * record, even beside a good one, as with `title` and `titel`. Parse results are asserted before
 * they are used, so a failed row ends its test at once.
 */
#include <gtest/gtest.h>

#include "core/config/config_reader.hpp"
#include "shell/window_config.hpp"

namespace shell {
namespace {

TEST(WindowConfig, EmptyRecordHasTheDefaults) {
  auto config = parse_window_config("{}");
  ASSERT_TRUE(config) << config.error().message;
  EXPECT_EQ(config->label, "main");
  EXPECT_TRUE(config->create);
  EXPECT_EQ(config->url.kind, WindowUrl::Kind::embedded);
  EXPECT_EQ(config->url.text, "index.html");
  EXPECT_EQ(config->width, 800);
  EXPECT_EQ(config->height, 600);
  EXPECT_TRUE(config->decorations);
  EXPECT_TRUE(config->resizable);
  EXPECT_TRUE(config->shadow);
  EXPECT_TRUE(config->drag_drop_enabled);
  EXPECT_FALSE(config->zoom_hotkeys_enabled);
  EXPECT_TRUE(config->general_autofill_enabled);
  EXPECT_TRUE(config->allow_link_preview);
  EXPECT_EQ(config->scroll_bar_style, ScrollBarStyle::standard);
  // Not set stays distinct from any explicit value: these hold nothing when the record does not
  // mention them.
  EXPECT_FALSE(config->x.has_value());
  EXPECT_FALSE(config->devtools.has_value());
  EXPECT_FALSE(config->data_directory.has_value());
}

// Holds the field count and kWindowRecordKeys equal, so a change to one alone fails here.
TEST(WindowConfig, HasSixtyThreeKeys) { EXPECT_EQ(detail::window_field_count(), kWindowRecordKeys); }

TEST(WindowConfig, AcceptsCamelKebabAndTheSnakeAlias) {
  struct Case {
    const char* json;
    // A plain function pointer is enough because the lambdas below capture nothing; a capturing
    // one would not convert.
    bool (*check)(const WindowConfig&);
  };
  // Camel and kebab spellings reach the same field. In `#10203080` the last pair, 0x80, is the
  // alpha, while the three-number array leaves alpha out and gets 255. A null `x` is accepted and
  // leaves the field unset.
  const Case cases[] = {
      {R"({"dragDropEnabled": false})", [](const WindowConfig& c) { return !c.drag_drop_enabled; }},
      {R"({"drag-drop-enabled": false})", [](const WindowConfig& c) { return !c.drag_drop_enabled; }},
      {R"({"min-width": 300.5})", [](const WindowConfig& c) { return c.min_width == 300.5; }},
      {R"({"disable_input_accessory_view": true})", [](const WindowConfig& c) { return c.disable_input_accessory_view; }},
      {R"({"disable-input-accessory-view": true})", [](const WindowConfig& c) { return c.disable_input_accessory_view; }},
      {R"({"windowClassname": "vm"})", [](const WindowConfig& c) { return c.window_classname == "vm"; }},
      {R"({"backgroundColor": "#10203080"})",
       [](const WindowConfig& c) { return c.background_color == Rgba{0x10, 0x20, 0x30, 0x80}; }},
      {R"({"backgroundColor": [1, 2, 3]})", [](const WindowConfig& c) { return c.background_color == Rgba{1, 2, 3, 255}; }},
      {R"({"x": null, "devtools": true})", [](const WindowConfig& c) { return !c.x && c.devtools == true; }},
      {R"({"preventOverflow": {"width": 10, "height": 20}})",
       [](const WindowConfig& c) { return std::holds_alternative<LogicalSize>(*c.prevent_overflow); }},
      {R"({"scrollBarStyle": "fluentOverlay", "theme": "dark"})",
       [](const WindowConfig& c) { return c.scroll_bar_style == ScrollBarStyle::fluent_overlay && c.theme == Theme::dark; }},
  };
  for (const auto& [json, check] : cases) {
    auto config = parse_window_config(json);
    ASSERT_TRUE(config) << json << ": " << config.error().message;
    EXPECT_TRUE(check(*config)) << json;
  }
}

TEST(WindowConfig, RejectsTheWholeRecordNamingTheKey) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Spellings are strict: `window-classname` and `drag_drop_enabled` are unknown although other
  // keys take kebab or snake case, and `Label` fails on its capital. One key given twice and two
  // spellings of one key are both refused, with different messages; the latter names the later
  // spelling first. Values are not converted: "1280" is no number and 1 is no boolean.
  const Case cases[] = {
      {R"({"title": "a", "titel": "b"})", "window record: unknown key `titel`"},
      {R"({"window-classname": "x"})", "window record: unknown key `window-classname`"},
      {R"({"drag_drop_enabled": true})", "window record: unknown key `drag_drop_enabled`"},
      {R"({"Label": "main"})", "window record: unknown key `Label`"},
      {R"({"width": 1, "width": 2})", "window record: key `width` appears twice in one object"},
      {R"({"dragDropEnabled": true, "drag-drop-enabled": false})",
       "window record: key `drag-drop-enabled` repeats `dragDropEnabled`"},
      {R"({"width": "1280"})", "window record: `width` must be a number"},
      {R"({"resizable": 1})", "window record: `resizable` must be true or false"},
      {R"({"label": null})", "window record: `label` must be a string"},
      {R"({"theme": "blue"})", "window record: `theme` must be one of \"light\", \"dark\""},
      {R"({"backgroundColor": "red"})",
       "window record: `backgroundColor` must be a colour: \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] of 0..255"},
      {R"({"proxyUrl": "not a url"})", "window record: `proxyUrl` must be an absolute http:// or socks5:// URL"},
      {R"([1])", "window record must be a JSON object"},
      {R"({"title": )", "window record: the text is not valid JSON"},
  };
  for (const auto& [json, message] : cases) {
    auto config = parse_window_config(json);
    ASSERT_FALSE(config) << json;
    EXPECT_EQ(config.error().message, message) << json;
  }
}

TEST(WindowConfig, UrlKindFollowsItsText) {
  struct Case {
    const char* text;
    WindowUrl::Kind kind;
  };
  const Case cases[] = {
      {"https://chat.velmoran.com/", WindowUrl::Kind::external},
      {"HTTP://example.com", WindowUrl::Kind::external},
      {"app://localhost/index.html", WindowUrl::Kind::custom_protocol},
      {"index.html", WindowUrl::Kind::embedded},
      {"/settings/index.html", WindowUrl::Kind::embedded},
      {"https://", WindowUrl::Kind::embedded},  // not a URL: no host
  };
  for (const auto& [text, kind] : cases) {
    EXPECT_EQ(classify_window_url(text).kind, kind) << text;
  }
}

}  // namespace
}  // namespace shell
