/*
 * Builds a WindowConfig from a JSON window record. One table, window_fields, ties each key to a
 * reader and a member; read_object looks up each key of the record there and runs its reader on a
 * config that starts from the struct's defaults. The as_ functions turn single values into enums,
 * colours, positions and the like, and fail with a message that continues after the key's name. A
 * standalone text enters through parse_window_config, while the full configuration passes already
 * parsed values to read_window_config.
 */
#include "shell/window_config.hpp"

#include <array>

#include "core/config/config_reader.hpp"
#include "weburl/url.hpp"

namespace shell {

using detail::as_number;
using detail::as_string;
using detail::bool_field;
using detail::Field;
using detail::Json;
using detail::number_field;
using detail::optional_field;
using detail::string_field;

WindowUrl classify_window_url(std::string text) {
  WindowUrl url;
  auto parsed = weburl::parse(text);
  if (!parsed) {
    url.kind = WindowUrl::Kind::embedded;
  } else if (parsed->scheme() == "http" || parsed->scheme() == "https") {
    url.kind = WindowUrl::Kind::external;
  } else {
    url.kind = WindowUrl::Kind::custom_protocol;
  }
  // The text is kept as written, not in the parser's form, and is moved only after parsing has
  // finished with it.
  url.text = std::move(text);
  return url;
}

namespace {

// Finds the enum value for a name; the match is exact, so "Light" is not "light". The list of
// allowed names grows during the search and is complete only when nothing matched, which is the
// one case that uses it: "blue" as a theme gives: must be one of "light", "dark". A value that is
// not a string ends the same way.
template <class E, std::size_t N>
Result<E> as_choice(const Json& v, const std::array<std::pair<std::string_view, E>, N>& choices) {
  std::string allowed;
  for (const auto& [name, value] : choices) {
    if (v.is_string() && v.get<std::string>() == name) return value;
    allowed += (allowed.empty() ? "\"" : ", \"") + std::string(name) + "\"";
  }
  return fail("must be one of " + allowed);
}

Result<Theme> as_theme(const Json& v) {
  return as_choice(v, std::array{std::pair{std::string_view("light"), Theme::light},
                                 std::pair{std::string_view("dark"), Theme::dark}});
}
Result<TitleBarStyle> as_title_bar_style(const Json& v) {
  return as_choice(v, std::array{std::pair{std::string_view("visible"), TitleBarStyle::visible},
                                 std::pair{std::string_view("transparent"), TitleBarStyle::transparent},
                                 std::pair{std::string_view("overlay"), TitleBarStyle::overlay}});
}
Result<ScrollBarStyle> as_scroll_bar_style(const Json& v) {
  // The JSON name differs from the enumerator here because `default` is a C++ keyword.
  return as_choice(v, std::array{std::pair{std::string_view("default"), ScrollBarStyle::standard},
                                 std::pair{std::string_view("fluentOverlay"), ScrollBarStyle::fluent_overlay}});
}
Result<BackgroundThrottling> as_throttling(const Json& v) {
  return as_choice(v, std::array{std::pair{std::string_view("disabled"), BackgroundThrottling::disabled},
                                 std::pair{std::string_view("suspend"), BackgroundThrottling::suspend},
                                 std::pair{std::string_view("throttle"), BackgroundThrottling::throttle}});
}

// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", or [r, g, b] / [r, g, b, a] with values 0..255.
Result<Rgba> as_color(const Json& v) {
  auto bad = [] { return fail("must be a colour: \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] of 0..255"); };
  if (v.is_array()) {
    if (v.size() != 3 && v.size() != 4) return bad();
    // Alpha starts at 255, so a list of three gives an opaque colour.
    std::array<std::uint8_t, 4> c{0, 0, 0, 255};
    for (std::size_t i = 0; i < v.size(); ++i) {
      // The unsigned test refuses -1 and 1.5, and the range is compared at 64 bits, before
      // narrowing, so that 256 cannot wrap round to 0.
      if (!v[i].is_number_unsigned() || v[i].get<std::uint64_t>() > 255) return bad();
      c[i] = static_cast<std::uint8_t>(v[i].get<std::uint64_t>());
    }
    return Rgba{c[0], c[1], c[2], c[3]};
  }
  if (!v.is_string()) return bad();
  std::string s = v.get<std::string>();
  if (s.empty() || s[0] != '#') return bad();
  s.erase(0, 1);
  // The short forms double each digit: "1af" becomes "11aaff", which reads as 17, 170, 255. After
  // this only lengths 6 and 8 remain valid.
  if (s.size() == 3 || s.size() == 4) {
    std::string wide;
    for (char c : s) wide += std::string(2, c);
    s = wide;
  }
  if (s.size() != 6 && s.size() != 8) return bad();
  std::array<std::uint8_t, 4> c{0, 0, 0, 255};
  // Two hex digits make one channel. With six digits the loop runs three times and alpha keeps its
  // 255.
  for (std::size_t i = 0; i < s.size() / 2; ++i) {
    unsigned value = 0;
    for (std::size_t k = 0; k < 2; ++k) {
      char h = s[2 * i + k];
      // Gives 0 to 15 for a hex digit in either case and -1 for anything else.
      int d = (h >= '0' && h <= '9') ? h - '0' : (h >= 'a' && h <= 'f') ? h - 'a' + 10 : (h >= 'A' && h <= 'F') ? h - 'A' + 10 : -1;
      if (d < 0) return bad();
      // The first digit weighs 16: "c8" is 12 * 16 + 8 = 200. Two digits reach 255 at most, so the
      // narrowing below loses nothing.
      value = value * 16 + static_cast<unsigned>(d);
    }
    c[i] = static_cast<std::uint8_t>(value);
  }
  return Rgba{c[0], c[1], c[2], c[3]};
}

// These three have the plain function-pointer form that optional_field takes. Null is dealt with
// there, so they refuse it like any other wrong kind.
Result<bool> as_optional_bool(const Json& v) { return detail::as_bool(v); }
Result<double> as_optional_number(const Json& v) { return as_number(v); }
Result<std::string> as_optional_string(const Json& v) { return as_string(v); }

Result<std::string> as_proxy_url(const Json& v) {
  auto s = as_string(v);
  if (!s) return s;
  auto url = weburl::parse(*s);
  if (!url || (url->scheme() != "http" && url->scheme() != "socks5")) {
    return fail("must be an absolute http:// or socks5:// URL");
  }
  return s;
}

// Keeps three answers apart: null leaves the setting unset, false is stored as a switch, and an
// object is stored as a margin.
Result<PreventOverflow> as_prevent_overflow(const Json& v) {
  if (v.is_boolean()) return PreventOverflow{v.get<bool>()};
  // A size of 2 together with both names leaves no room for an unknown key, which read_object
  // would otherwise have to catch.
  if (v.is_object() && v.size() == 2 && v.contains("width") && v.contains("height") && v["width"].is_number() &&
      v["height"].is_number()) {
    return PreventOverflow{LogicalSize{v["width"].get<double>(), v["height"].get<double>()}};
  }
  return fail("must be true, false or {\"width\": number, \"height\": number}");
}

// Both coordinates are required: {"x": 10} alone is refused, not completed with 0.
Result<Position> as_position(const Json& v) {
  if (v.is_object() && v.size() == 2 && v.contains("x") && v.contains("y") && v["x"].is_number() &&
      v["y"].is_number()) {
    return Position{v["x"].get<double>(), v["y"].get<double>()};
  }
  return fail("must be {\"x\": number, \"y\": number}");
}

Result<std::array<std::uint8_t, 16>> as_data_store_identifier(const Json& v) {
  std::array<std::uint8_t, 16> id{};
  // The length is settled before the loop, so indexing v[i] stays within the list.
  if (!v.is_array() || v.size() != 16) return fail("must be a list of 16 bytes");
  for (std::size_t i = 0; i < 16; ++i) {
    if (!v[i].is_number_unsigned() || v[i].get<std::uint64_t>() > 255) return fail("must be a list of 16 bytes");
    id[i] = static_cast<std::uint8_t>(v[i].get<std::uint64_t>());
  }
  return id;
}

// Reads a nested object with its own small table. Effect names are taken as any strings, without a
// check against known ones. Null clears `state`, `radius` and `color` but is refused for
// `effects`, which has no unset state.
Result<WindowEffects> as_window_effects(const Json& v) {
  WindowEffects effects;
  static const std::array<Field<WindowEffects>, 4> kFields{{
      {"effects",
       [](WindowEffects& e, const Json& j) -> Result<> {
         auto list = detail::as_string_list(j);
         if (!list) return std::unexpected(list.error());
         e.effects = std::move(*list);
         return {};
       }},
      optional_field<WindowEffects, std::string>("state", &WindowEffects::state, &as_optional_string),
      optional_field<WindowEffects, double>("radius", &WindowEffects::radius, &as_optional_number),
      optional_field<WindowEffects, Rgba>("color", &WindowEffects::color, &as_color),
  }};
  if (auto read = detail::read_object<WindowEffects>(v, "windowEffects", kFields, effects); !read) {
    // The text then continues after the outer key, as in: `windowEffects` is invalid:
    // windowEffects: `radius` must be a number.
    return fail("is invalid: " + read.error().message);
  }
  return effects;
}

// For enum members that always hold a value. Unlike optional_field it passes null on to the
// reader, which refuses it: "theme": null is accepted, "titleBarStyle": null is not.
template <class E>
Field<WindowConfig> choice_field(std::string_view name, E WindowConfig::*member, Result<E> (*reader)(const Json&)) {
  return {name, [member, reader](WindowConfig& c, const Json& v) -> Result<> {
            auto value = reader(v);
            if (!value) return std::unexpected(value.error());
            c.*member = *value;
            return {};
          }};
}

// The single table of window settings, built on the first call and kept until the program ends.
// Being a local static, it is ready whenever it is asked for, whatever the order of static
// initialisation. The order of entries does not affect the result, but no two may share a
// spelling, because the lookup stops at the first match. A setting added here also changes the
// number that kWindowRecordKeys states.
const std::vector<Field<WindowConfig>>& window_fields() {
  using W = WindowConfig;
  static const std::vector<Field<W>> kFields = [] {
    std::vector<Field<W>> f;
    f.push_back(string_field<W>("label", &W::label));
    f.push_back(bool_field<W>("create", &W::create));
    // Has its own reader because one string sets two things, the text and the kind derived from
    // it.
    f.push_back({"url", [](W& c, const Json& v) -> Result<> {
                   auto s = as_string(v);
                   if (!s) return std::unexpected(s.error());
                   c.url = classify_window_url(std::move(*s));
                   return {};
                 }});
    f.push_back(string_field<W>("title", &W::title));
    f.push_back(number_field<W>("width", &W::width));
    f.push_back(number_field<W>("height", &W::height));
    // Optional, so that a position of 0 differs from no position; width and height above have
    // defaults instead and refuse null.
    f.push_back(optional_field<W, double>("x", &W::x, &as_optional_number));
    f.push_back(optional_field<W, double>("y", &W::y, &as_optional_number));
    f.push_back(bool_field<W>("center", &W::center));
    f.push_back(optional_field<W, double>("minWidth", &W::min_width, &as_optional_number));
    f.push_back(optional_field<W, double>("minHeight", &W::min_height, &as_optional_number));
    f.push_back(optional_field<W, double>("maxWidth", &W::max_width, &as_optional_number));
    f.push_back(optional_field<W, double>("maxHeight", &W::max_height, &as_optional_number));
    f.push_back(optional_field<W, PreventOverflow>("preventOverflow", &W::prevent_overflow, &as_prevent_overflow));
    f.push_back(bool_field<W>("resizable", &W::resizable));
    f.push_back(bool_field<W>("maximizable", &W::maximizable));
    f.push_back(bool_field<W>("minimizable", &W::minimizable));
    f.push_back(bool_field<W>("closable", &W::closable));
    f.push_back(bool_field<W>("fullscreen", &W::fullscreen));
    f.push_back(bool_field<W>("maximized", &W::maximized));
    f.push_back(bool_field<W>("visible", &W::visible));
    f.push_back(bool_field<W>("focus", &W::focus));
    f.push_back(bool_field<W>("focusable", &W::focusable));
    f.push_back(bool_field<W>("transparent", &W::transparent));
    f.push_back(bool_field<W>("decorations", &W::decorations));
    f.push_back(bool_field<W>("shadow", &W::shadow));
    f.push_back(bool_field<W>("alwaysOnTop", &W::always_on_top));
    f.push_back(bool_field<W>("alwaysOnBottom", &W::always_on_bottom));
    f.push_back(bool_field<W>("visibleOnAllWorkspaces", &W::visible_on_all_workspaces));
    f.push_back(bool_field<W>("contentProtected", &W::content_protected));
    f.push_back(bool_field<W>("skipTaskbar", &W::skip_taskbar));
    f.push_back(optional_field<W, std::string>("parent", &W::parent, &as_optional_string));
    auto classname = optional_field<W, std::string>("windowClassname", &W::window_classname, &as_optional_string);
    // Without this, "window-classname" would be accepted as well; now it is an unknown key. The
    // flag must be set before the push, which stores a copy.
    classname.kebab = false;
    f.push_back(classname);
    f.push_back(optional_field<W, Theme>("theme", &W::theme, &as_theme));
    f.push_back(optional_field<W, Rgba>("backgroundColor", &W::background_color, &as_color));
    f.push_back(optional_field<W, WindowEffects>("windowEffects", &W::window_effects, &as_window_effects));
    f.push_back(bool_field<W>("noRedirectionBitmap", &W::no_redirection_bitmap));
    f.push_back(optional_field<W, std::string>("userAgent", &W::user_agent, &as_optional_string));
    f.push_back(bool_field<W>("dragDropEnabled", &W::drag_drop_enabled));
    f.push_back(bool_field<W>("zoomHotkeysEnabled", &W::zoom_hotkeys_enabled));
    f.push_back(bool_field<W>("browserExtensionsEnabled", &W::browser_extensions_enabled));
    f.push_back(bool_field<W>("useHttpsScheme", &W::use_https_scheme));
    // Unset, true and false stay three different answers here, unlike the plain switches around
    // it.
    f.push_back(optional_field<W, bool>("devtools", &W::devtools, &as_optional_bool));
    f.push_back(bool_field<W>("incognito", &W::incognito));
    f.push_back(bool_field<W>("javascriptDisabled", &W::javascript_disabled));
    f.push_back(optional_field<W, std::string>("additionalBrowserArgs", &W::additional_browser_args,
                                               &as_optional_string));
    f.push_back(optional_field<W, std::string>("proxyUrl", &W::proxy_url, &as_proxy_url));
    f.push_back(optional_field<W, std::string>("dataDirectory", &W::data_directory, &as_optional_string));
    f.push_back(optional_field<W, BackgroundThrottling>("backgroundThrottling", &W::background_throttling,
                                                        &as_throttling));
    f.push_back(choice_field<ScrollBarStyle>("scrollBarStyle", &W::scroll_bar_style, &as_scroll_bar_style));
    f.push_back(bool_field<W>("generalAutofillEnabled", &W::general_autofill_enabled));
    f.push_back(choice_field<TitleBarStyle>("titleBarStyle", &W::title_bar_style, &as_title_bar_style));
    f.push_back(bool_field<W>("allowLinkPreview", &W::allow_link_preview));
    f.push_back(bool_field<W>("hiddenTitle", &W::hidden_title));
    f.push_back(bool_field<W>("acceptFirstMouse", &W::accept_first_mouse));
    auto accessory = bool_field<W>("disableInputAccessoryView", &W::disable_input_accessory_view);
    // Adds a third spelling to the camelCase and kebab-case ones. All three lead to the same
    // entry, so using two of them in one record is reported as a repeat.
    accessory.alias = "disable_input_accessory_view";
    f.push_back(accessory);
    f.push_back(bool_field<W>("limitNavigationsToAppBoundDomains", &W::limit_navigations_to_app_bound_domains));
    f.push_back(optional_field<W, std::string>("tabbingIdentifier", &W::tabbing_identifier, &as_optional_string));
    f.push_back(optional_field<W, Position>("trafficLightPosition", &W::traffic_light_position, &as_position));
    f.push_back(optional_field<W, std::array<std::uint8_t, 16>>("dataStoreIdentifier", &W::data_store_identifier,
                                                                 &as_data_store_identifier));
    f.push_back(optional_field<W, std::string>("activityName", &W::activity_name, &as_optional_string));
    f.push_back(optional_field<W, std::string>("createdByActivityName", &W::created_by_activity_name,
                                               &as_optional_string));
    f.push_back(optional_field<W, std::string>("requestedBySceneIdentifier", &W::requested_by_scene_identifier,
                                               &as_optional_string));
    return f;
  }();
  return kFields;
}

}  // namespace

namespace detail {

// An empty object is valid and yields the defaults: label "main", 800 by 600. Errors already start
// with `what`, so they are passed on unchanged, and a partly filled config is dropped with them.
Result<WindowConfig> read_window_config(const Json& value, std::string_view what) {
  WindowConfig config;
  const auto& fields = window_fields();
  if (auto read = read_object<WindowConfig>(value, what, fields, config); !read) {
    return std::unexpected(read.error());
  }
  return config;
}

// Counts the table itself, so it follows the entries without a second number to maintain.
std::size_t window_field_count() { return window_fields().size(); }

}  // namespace detail

Result<WindowConfig> parse_window_config(std::string_view json_text) {
  auto json = detail::parse_json_strict(json_text);
  // Only parser errors need the prefix here; read_window_config puts the same name before its own.
  if (!json) return fail("window record: " + json.error().message);
  return detail::read_window_config(*json, "window record");
}

}  // namespace shell
