// shell/access.hpp: the access policy that decides which page may call which command.
//
// For: command-group manifests (allow-/deny- rules and default sets), grant declarations
// (capabilities), their resolution into grant and denial tables, and lookup_grants. Not for:
// admission itself (the shell runs it on every page call) or what the commands do.
//
// An AccessPolicy is immutable after construction; compiled URL patterns are shared between a
// grant and its copies by reference count.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/error.hpp"
#include "weburl/glob.hpp"
#include "weburl/pattern.hpp"
#include "weburl/url.hpp"

namespace shell {

struct PermissionRule {
  std::string identifier;
  std::vector<std::string> allow;  // command names within the group
  std::vector<std::string> deny;
};

struct PermissionBundle {
  std::string identifier;                // "default"
  std::vector<std::string> permissions;  // references: "allow-x", "core:window:default", ...
};

struct GroupManifest {
  std::string key;  // "core:window", "log", ...
  PermissionBundle default_set;
  std::map<std::string, PermissionRule> permissions;
};

// The key under which an application's own manifest (rules for its bare-named commands) is kept.
// Its permissions are referenced by their bare identifiers ("allow-close-window").
inline constexpr std::string_view kAppManifestKey = "__app__";

// Who may call: the shell's local origin, or remote pages that a URL pattern accepts.
struct LocalContext {};
struct RemoteContext {
  weburl::UrlPattern pattern;
  std::string source;  // the text the pattern was compiled from
};
using CallerContext = std::variant<LocalContext, RemoteContext>;

struct CommandGrant {
  CallerContext context;
  std::vector<weburl::Glob> windows;
  std::vector<weburl::Glob> webviews;
  std::optional<std::uint64_t> scope_id;
};

// The calling page: the shell's local origin, or a remote URL.
struct LocalOrigin {};
using CallerOrigin = std::variant<LocalOrigin, weburl::Url>;

// A grant declaration, as the build reads it from a capability file.
struct CapabilityRecord {
  std::string identifier;
  std::string description;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  bool local = true;
  std::vector<std::string> remote_urls;
  std::vector<std::string> permissions;
};

using GrantTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

class AccessPolicy {
 public:
  AccessPolicy(std::map<std::string, GroupManifest, std::less<>> manifests, GrantTable grants, GrantTable denials,
               bool has_app_permissions)
      : manifests_(std::move(manifests)),
        grants_(std::move(grants)),
        denials_(std::move(denials)),
        has_app_permissions_(has_app_permissions) {}

  // Resolves capability records against the manifests: every permission reference is expanded
  // (sets to their members, recursively), every allowed command gets one grant per context of the
  // record (local first, then each remote URL in order), denied commands go to the denial table.
  // An unknown reference or a URL pattern that does not compile is an error.
  static Result<AccessPolicy> resolve(std::map<std::string, GroupManifest, std::less<>> manifests,
                                      const std::vector<CapabilityRecord>& capabilities);

  // The grants of `command` that match the caller, in table order (copies), or nothing. A denial
  // whose context matches the caller wins, whatever the labels.
  [[nodiscard]] std::optional<std::vector<CommandGrant>> lookup_grants(std::string_view command,
                                                                       std::string_view window_label,
                                                                       std::string_view webview_label,
                                                                       const CallerOrigin& origin) const;

  [[nodiscard]] bool has_app_permissions() const { return has_app_permissions_; }
  [[nodiscard]] const GrantTable& grants() const { return grants_; }
  [[nodiscard]] const GrantTable& denials() const { return denials_; }
  [[nodiscard]] const std::map<std::string, GroupManifest, std::less<>>& manifests() const { return manifests_; }

 private:
  std::map<std::string, GroupManifest, std::less<>> manifests_;
  GrantTable grants_;
  GrantTable denials_;
  // Scopes by scope identifier and by group: none are declared in this shell's policies.
  std::map<std::uint64_t, std::string> command_scopes_;
  std::map<std::string, std::string, std::less<>> global_scopes_;
  bool has_app_permissions_;
};

// Compiles a remote URL pattern as grants use it: the text is a constructor string; an absent or
// empty search or hash becomes "*", and an absent, empty or "/" pathname becomes "*".
Result<RemoteContext> compile_remote_pattern(std::string_view text);

// Reads a capability file (strict JSON, as the configuration).
Result<CapabilityRecord> parse_capability(std::string_view json_text);

// The shell's own command groups ("core" and "core:<group>") and the logging group ("log").
std::map<std::string, GroupManifest, std::less<>> builtin_manifests();

// A manifest with one allow-/deny- pair per command and a default set (for an application's own
// commands, or a plugin's): "set_title" gives "allow-set-title" and "deny-set-title".
GroupManifest make_manifest(std::string key, const std::vector<std::string>& commands,
                            const std::vector<std::string>& default_allowed);

}  // namespace shell
