// shell/config.hpp: the configuration record, the build-time description of an application.
//
// For: identity, windows, security, application switches, build and packaging settings, and the
// strict reader of its JSON form (the same reader the build uses to check the file). Not for:
// the access policy (access.hpp) or anything that changes at run time: a Config is read-only once
// built and may be read from any thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/error.hpp"
#include "shell/window_config.hpp"

namespace shell {

struct Identity {
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::string identifier;
};

// How page calls reach the shell: straight to command handling, or through an isolating frame.
enum class MessagePattern : std::uint8_t { direct, isolated };

struct FileProtocolConfig {
  bool enabled = false;
  std::vector<std::string> allowed_paths;
};

struct SecurityConfig {
  std::optional<std::string> csp;
  std::optional<std::string> dev_csp;
  std::optional<std::map<std::string, std::string>> headers;
  bool freeze_prototype = false;
  bool keep_file_policy = false;  // forbids the shell to amend an embedded file's policy
  FileProtocolConfig file_protocol;
  MessagePattern message_pattern = MessagePattern::direct;
  std::vector<std::string> capabilities;
};

struct TrayIconConfig {
  std::string icon_path;
  std::optional<std::string> tooltip;
};

struct AppSwitches {
  bool global_page_api = false;  // inject the global page scripts into every page
  std::optional<TrayIconConfig> tray_icon;
  bool macos_private_api = false;
};

struct BuildConfig {
  std::optional<std::string> frontend_dist;  // a directory of embedded files, relative to the config
  std::optional<std::string> dev_url;
};

struct BundleConfig {
  std::vector<std::string> icons;
};

struct Config {
  Identity identity;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  AppSwitches app;
  BuildConfig build;
  BundleConfig bundle;
  std::map<std::string, std::string> plugins;  // plugin name -> its settings as JSON text
};

// Reads the configuration from its JSON text. Every object is strict: an unknown key, a repeated
// key or a value of the wrong kind rejects the whole configuration with a message naming the key.
Result<Config> parse_config(std::string_view json_text);

// The settings this shell reads but does not carry out, set to anything but their default: one
// message each ("`freezePrototype` is not supported by this shell"). The build refuses them, so
// that no setting is silently ignored.
std::vector<std::string> unsupported_settings(const Config& config);

}  // namespace shell
