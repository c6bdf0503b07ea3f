// shell/window_config.hpp: the window record, one element of the configuration's window list.
//
// For: every setting a window and its web view are built from, and the strict reader of its JSON
// form. Not for: the rest of the configuration (config.hpp) or building windows (app.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/error.hpp"

namespace shell {

// What a window's `url` names, decided by its text: an absolute http(s) URL is an external page,
// an absolute URL of another scheme is a page of a custom protocol, anything else is the path of
// an embedded file.
struct WindowUrl {
  enum class Kind : std::uint8_t { external, custom_protocol, embedded };
  Kind kind = Kind::embedded;
  std::string text = "index.html";
};

struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct Position {
  double x = 0;
  double y = 0;
};

// preventOverflow: either a switch or a margin to keep from the monitor's edges.
using PreventOverflow = std::variant<bool, LogicalSize>;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

enum class Theme : std::uint8_t { light, dark };
enum class TitleBarStyle : std::uint8_t { visible, transparent, overlay };
enum class ScrollBarStyle : std::uint8_t { standard, fluent_overlay };
enum class BackgroundThrottling : std::uint8_t { disabled, suspend, throttle };

struct WindowEffects {
  std::vector<std::string> effects;
  std::optional<std::string> state;
  std::optional<double> radius;
  std::optional<Rgba> color;
};

struct WindowConfig {
  std::string label = "main";
  bool create = true;
  WindowUrl url;
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> x, y;
  bool center = false;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<PreventOverflow> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool decorations = true;
  bool shadow = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> parent;
  std::optional<std::string> window_classname;
  std::optional<Theme> theme;
  std::optional<Rgba> background_color;
  std::optional<WindowEffects> window_effects;
  bool no_redirection_bitmap = false;
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  bool incognito = false;
  bool javascript_disabled = false;
  std::optional<std::string> additional_browser_args;
  std::optional<std::string> proxy_url;
  std::optional<std::string> data_directory;
  std::optional<BackgroundThrottling> background_throttling;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::standard;
  bool general_autofill_enabled = true;
  TitleBarStyle title_bar_style = TitleBarStyle::visible;
  bool allow_link_preview = true;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  bool disable_input_accessory_view = false;
  bool limit_navigations_to_app_bound_domains = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<Position> traffic_light_position;
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  std::optional<std::string> activity_name;
  std::optional<std::string> created_by_activity_name;
  std::optional<std::string> requested_by_scene_identifier;
};

// Number of settings in a window record.
inline constexpr std::size_t kWindowRecordKeys = 63;

// Reads a window record from its JSON text. Keys are camelCase; every multi-word key except
// windowClassname is also accepted in kebab-case, and disableInputAccessoryView also as
// disable_input_accessory_view. An unknown key, a key given twice (in any of its spellings) or a
// value of the wrong kind rejects the whole record with a message that names the key.
Result<WindowConfig> parse_window_config(std::string_view json_text);

// Decides the kind of a window URL from its text.
WindowUrl classify_window_url(std::string text);

}  // namespace shell
