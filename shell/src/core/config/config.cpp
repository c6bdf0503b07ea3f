/*
 * Turns the configuration's JSON text into a Config and reports which parsed settings the shell
 * does not support. The text goes through the strict parser once, then read_object walks it
 * through field tables, one table per nested object. Values collect in a TopLevel, whose app
 * section is finally spread over the Config. Each level puts its own name before an error from
 * below, so the message reads as a path to the offending key.
 */
#include "shell/config.hpp"

#include "core/config/config_reader.hpp"

namespace shell {

using detail::bool_field;
using detail::Field;
using detail::Json;
using detail::optional_field;
using detail::read_object;

namespace {

// JSON null does not reach this reader: optional_field handles it first and clears the member.
Result<std::string> as_optional_string(const Json& v) { return detail::as_string(v); }


// Replaces the whole list and refuses null; a list with one item that is not a string is refused
// entirely, leaving the member as it was.
template <class T>
Field<T> string_list_field(std::string_view name, std::vector<std::string> T::*member) {
  return {name, [member](T& out, const Json& v) -> Result<> {
            auto list = detail::as_string_list(v);
            if (!list) return std::unexpected(list.error());
            out.*member = std::move(*list);
            return {};
          }};
}

// Reads a nested object straight into a member. The span only views the table, so the table must
// outlive the Field; the ones passed here have static storage. With `width` wrong in the second
// window, the full message is: configuration: `app` is invalid: app: `windows` is invalid: window
// record 1: `width` must be a number.
template <class T, class Part>
Field<T> object_field(std::string_view name, std::string_view what, Part T::*member,
                      std::span<const Field<Part>> fields) {
  return {name, [member, what, fields](T& out, const Json& v) -> Result<> {
            if (auto read = read_object<Part>(v, what, fields, out.*member); !read) {
              return fail("is invalid: " + read.error().message);
            }
            return {};
          }};
}

// Header names are kept as written and compared by case, so "X-A" and "x-a" are two entries. The
// same spelling twice has already been refused by the parser.
Result<std::map<std::string, std::string>> as_headers(const Json& v) {
  if (!v.is_object()) return fail("must be an object of header names to values");
  std::map<std::string, std::string> headers;
  for (const auto& [name, value] : v.items()) {
    if (!value.is_string()) return fail("must map each header name to a string");
    headers.emplace(name, value.get<std::string>());
  }
  return headers;
}

// A value that is not a string compares unequal to both names and ends in the same error.
Result<MessagePattern> as_pattern(const Json& v) {
  if (v == "direct") return MessagePattern::direct;
  if (v == "isolated") return MessagePattern::isolated;
  return fail("must be \"direct\" or \"isolated\"");
}

// The tables at namespace scope are filled during static initialisation, whose order between
// source files is not fixed, so parse_config must not be called from another file's static
// initialiser. Inner tables come before the outer ones that name them.
const std::array<Field<FileProtocolConfig>, 2> kFileProtocolFields{{
    bool_field<FileProtocolConfig>("enabled", &FileProtocolConfig::enabled),
    string_list_field<FileProtocolConfig>("allowedPaths", &FileProtocolConfig::allowed_paths),
}};

const std::array<Field<SecurityConfig>, 8> kSecurityFields{{
    optional_field<SecurityConfig, std::string>("csp", &SecurityConfig::csp, &as_optional_string),
    optional_field<SecurityConfig, std::string>("devCsp", &SecurityConfig::dev_csp, &as_optional_string),
    optional_field<SecurityConfig, std::map<std::string, std::string>>("headers", &SecurityConfig::headers,
                                                                       &as_headers),
    bool_field<SecurityConfig>("freezePrototype", &SecurityConfig::freeze_prototype),
    bool_field<SecurityConfig>("keepFilePolicy", &SecurityConfig::keep_file_policy),
    object_field<SecurityConfig, FileProtocolConfig>("fileProtocol", "fileProtocol", &SecurityConfig::file_protocol,
                                                     kFileProtocolFields),
    {"messagePattern",
     [](SecurityConfig& s, const Json& v) -> Result<> {
       auto p = as_pattern(v);
       if (!p) return std::unexpected(p.error());
       s.message_pattern = *p;
       return {};
     }},
    string_list_field<SecurityConfig>("capabilities", &SecurityConfig::capabilities),
}};

// Called for a non-null value only. A missing iconPath leaves the member at its default and an
// empty one is stored as given; both are judged after the read, since read_object does not demand
// keys.
Result<TrayIconConfig> as_tray_icon(const Json& v) {
  static const std::array<Field<TrayIconConfig>, 2> kFields{{
      detail::string_field<TrayIconConfig>("iconPath", &TrayIconConfig::icon_path),
      optional_field<TrayIconConfig, std::string>("tooltip", &TrayIconConfig::tooltip, &as_optional_string),
  }};
  TrayIconConfig tray;
  if (auto read = read_object<TrayIconConfig>(v, "trayIcon", kFields, tray); !read) {
    return fail("is invalid: " + read.error().message);
  }
  if (tray.icon_path.empty()) return fail("needs an iconPath");
  return tray;
}

// Staging area for the `app` object: one JSON object supplies three separate members of Config,
// while object_field needs a single target.
struct AppSection {
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  AppSwitches switches;
};

const std::array<Field<AppSection>, 5> kAppFields{{
    {"windows",
     [](AppSection& app, const Json& v) -> Result<> {
       if (!v.is_array()) return fail("must be a list of window records");
       app.windows.clear();
       for (std::size_t i = 0; i < v.size(); ++i) {
         // The index in the name counts from 0 and appears in the error, so the user can find the
         // record.
         auto window = detail::read_window_config(v[i], "window record " + std::to_string(i));
         if (!window) return fail("is invalid: " + window.error().message);
         app.windows.push_back(std::move(*window));
       }
       return {};
     }},
    object_field<AppSection, SecurityConfig>("security", "security", &AppSection::security, kSecurityFields),
    {"globalPageApi",
     [](AppSection& app, const Json& v) -> Result<> {
       auto b = detail::as_bool(v);
       if (!b) return std::unexpected(b.error());
       app.switches.global_page_api = *b;
       return {};
     }},
    {"trayIcon",
     [](AppSection& app, const Json& v) -> Result<> {
       // Null counts as no tray icon; the switches beside it, read with as_bool, refuse null.
       if (v.is_null()) return {};
       auto tray = as_tray_icon(v);
       if (!tray) return std::unexpected(tray.error());
       app.switches.tray_icon = std::move(*tray);
       return {};
     }},
    {"macosPrivateApi",
     [](AppSection& app, const Json& v) -> Result<> {
       auto b = detail::as_bool(v);
       if (!b) return std::unexpected(b.error());
       app.switches.macos_private_api = *b;
       return {};
     }},
}};

const std::array<Field<BuildConfig>, 2> kBuildFields{{
    optional_field<BuildConfig, std::string>("frontendDist", &BuildConfig::frontend_dist, &as_optional_string),
    optional_field<BuildConfig, std::string>("devUrl", &BuildConfig::dev_url, &as_optional_string),
}};

const std::array<Field<BundleConfig>, 1> kBundleFields{{
    string_list_field<BundleConfig>("icons", &BundleConfig::icons),
}};

// What the top-level table fills: the Config itself, plus the app section until it is moved into
// place.
struct TopLevel {
  Config config;
  AppSection app;
};

// An optional text of the identity; JSON null leaves it unset.
Field<TopLevel> identity_field(std::string_view name, std::optional<std::string> Identity::*member) {
  return {name, [member](TopLevel& t, const Json& v) -> Result<> {
            if (v.is_null()) return {};
            auto s = detail::as_string(v);
            if (!s) return std::unexpected(s.error());
            t.config.identity.*member = std::move(*s);
            return {};
          }};
}

}  // namespace

// A syntax error or a repeated key anywhere in the text fails first, before a single setting is
// read.
Result<Config> parse_config(std::string_view json_text) {
  auto json = detail::parse_json_strict(json_text);
  if (!json) return fail("configuration: " + json.error().message);

  // Built on the first call and shared by later ones. Settings inside t.config have their own
  // lambdas because a pointer to a TopLevel member cannot reach a member of its member.
  static const std::array<Field<TopLevel>, 7> kFields{{
      identity_field("productName", &Identity::product_name),
      identity_field("version", &Identity::version),
      {"identifier",
       [](TopLevel& t, const Json& v) -> Result<> {
         auto s = detail::as_string(v);
         if (!s) return std::unexpected(s.error());
         t.config.identity.identifier = std::move(*s);
         return {};
       }},
      object_field<TopLevel, AppSection>("app", "app", &TopLevel::app, kAppFields),
      {"build",
       [](TopLevel& t, const Json& v) -> Result<> {
         if (auto r = read_object<BuildConfig>(v, "build", kBuildFields, t.config.build); !r) {
           return fail("is invalid: " + r.error().message);
         }
         return {};
       }},
      {"bundle",
       [](TopLevel& t, const Json& v) -> Result<> {
         if (auto r = read_object<BundleConfig>(v, "bundle", kBundleFields, t.config.bundle); !r) {
           return fail("is invalid: " + r.error().message);
         }
         return {};
       }},
      {"plugins",
       [](TopLevel& t, const Json& v) -> Result<> {
         if (!v.is_object()) return fail("must be an object of plugin settings");
         // Plugin names are free, so there is no field table and no unknown-key check. Each value
         // is kept as JSON text for later reading: {"log": {"level": 2}} stores {"level":2} under
         // `log`.
         for (const auto& [name, settings] : v.items()) t.config.plugins.emplace(name, settings.dump());
         return {};
       }},
  }};

  TopLevel top;
  if (auto read = read_object<TopLevel>(*json, "configuration", kFields, top); !read) {
    return std::unexpected(read.error());
  }
  if (top.config.identity.identifier.empty()) return fail("configuration: `identifier` is required");
  // The three parts of the app section move to their places only after the whole read has
  // succeeded.
  top.config.windows = std::move(top.app.windows);
  top.config.security = std::move(top.app.security);
  top.config.app = std::move(top.app.switches);
  // The explicit move is needed because a member of a local variable is not moved implicitly on
  // return.
  return std::move(top.config);
}

// Gives one message per unsupported setting, in the order below; an empty result means none was
// found. This is separate from parsing, so such a configuration still parses and the caller
// decides what follows.
std::vector<std::string> unsupported_settings(const Config& config) {
  std::vector<std::string> out;
  auto refuse = [&out](bool set, const char* key) {
    if (set) out.push_back(std::string("`") + key + "` is not supported by this shell");
  };
  const SecurityConfig& security = config.security;
  // Presence is what counts: "csp": "" is reported, "csp": null is not.
  refuse(security.csp.has_value(), "csp");
  refuse(security.dev_csp.has_value(), "devCsp");
  // An empty header object asks for nothing and is let through.
  refuse(security.headers.has_value() && !security.headers->empty(), "headers");
  refuse(security.freeze_prototype, "freezePrototype");
  // Either half is enough: paths listed while `enabled` is false are still reported.
  refuse(security.file_protocol.enabled || !security.file_protocol.allowed_paths.empty(), "fileProtocol");
  refuse(security.message_pattern != MessagePattern::direct, "messagePattern");
  refuse(config.app.tray_icon.has_value(), "trayIcon");
  refuse(config.app.macos_private_api, "macosPrivateApi");
  refuse(config.build.dev_url.has_value(), "devUrl");
  return out;
}

}  // namespace shell
