/*
 * Compiles capability declarations into two tables, grants and denials, both keyed by the name a
 * page uses to call a command, and answers from them whether a given caller may make a call. All
 * parsing and every possible failure happen in resolve, so a bad pattern, glob or permission name
 * stops the policy from being built at all. lookup_grants then only reads the finished tables. It
 * has to be given the command in the form call_name produces, since it looks it up by exact text.
 */
#include <set>

#include "shell/access.hpp"

namespace shell {

// Error messages quote the pattern as written, and the same text is kept beside the compiled
// pattern.
Result<RemoteContext> compile_remote_pattern(std::string_view text) {
  // 1. Parse the text as a constructor string.
  auto init = weburl::parse_constructor_string(text);
  if (!init) return fail("URL pattern \"" + std::string(text) + "\": " + init.error().message);
  // 2-3. Search and hash default to "*"; so does a pathname that is absent, empty or "/".
  if (!init->search || init->search->empty()) init->search = "*";
  if (!init->hash || init->hash->empty()) init->hash = "*";
  // Widening "/" makes a pattern of just scheme and host cover every page of that host, with or
  // without the trailing slash. A longer path such as "/app" is kept and still restricts the
  // match.
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = "*";
  // 4. Compile.
  auto pattern = weburl::UrlPattern::create(*init);
  if (!pattern) return fail("URL pattern \"" + std::string(text) + "\": " + pattern.error().message);
  return RemoteContext{std::move(*pattern), std::string(text)};
}

namespace {

// The name a page calls a group's command by.
std::string call_name(std::string_view group_key, std::string_view command) {
  // The application's own commands go by their bare name. For other groups "core:" is dropped:
  // "core:window" with "is_maximized" gives "plugin:window|is_maximized", and "log" with "log"
  // gives "plugin:log|log".
  if (group_key == kAppManifestKey) return std::string(command);
  std::string_view group = group_key.starts_with("core:") ? group_key.substr(5) : group_key;
  return "plugin:" + std::string(group) + "|" + std::string(command);
}

// Collects the rules one capability refers to, in first-seen order. `rules` points into
// `manifests`, so that map must stay in place and unchanged while the rules are in use.
struct Resolver {
  const std::map<std::string, GroupManifest, std::less<>>& manifests;
  std::vector<std::pair<const GroupManifest*, const PermissionRule*>> rules;
  std::set<std::pair<std::string, std::string>> seen;

  // Expands `reference`, read relative to `context_group` when it has no group of its own.
  Result<> expand(std::string_view reference, std::string_view context_group, int depth) {
    // Ends the recursion when default sets refer to each other in a circle. Depths 0 to 16 are
    // accepted.
    if (depth > 16) return fail("permission set \"" + std::string(reference) + "\" nests too deeply");
    std::string group;
    std::string identifier;
    // Group keys may hold a colon themselves, so the last one separates: "core:window:allow-close"
    // is group "core:window" and identifier "allow-close".
    std::size_t colon = reference.rfind(':');
    if (colon == std::string_view::npos) {
      group = std::string(context_group);
      identifier = std::string(reference);
    } else {
      group = std::string(reference.substr(0, colon));
      identifier = std::string(reference.substr(colon + 1));
    }
    auto manifest = manifests.find(group);
    if (manifest == manifests.end()) {
      return fail("unknown permission \"" + std::string(reference) + "\": no command group \"" + group + "\"");
    }
    // The set's name is tried before the single permissions. Its members are expanded with this
    // group as context, so a bare "allow-title" inside the "core:window" set means that group's
    // own permission.
    if (identifier == manifest->second.default_set.identifier) {
      for (const std::string& member : manifest->second.default_set.permissions) {
        if (auto r = expand(member, group, depth + 1); !r) return r;
      }
      return {};
    }
    auto rule = manifest->second.permissions.find(identifier);
    if (rule == manifest->second.permissions.end()) {
      return fail("unknown permission \"" + std::string(reference) + "\"");
    }
    // A rule reached twice, say by name and through a default set, is added once, so its commands
    // don't get duplicate grants.
    if (seen.emplace(group, identifier).second) rules.emplace_back(&manifest->second, &rule->second);
    return {};
  }
};

Result<std::vector<weburl::Glob>> compile_globs(const std::vector<std::string>& patterns) {
  std::vector<weburl::Glob> globs;
  for (const std::string& text : patterns) {
    auto glob = weburl::Glob::compile(text);
    if (!glob) return fail(glob.error().message);
    globs.push_back(std::move(*glob));
  }
  return globs;
}

// Local and remote never cross: a local context admits only the local origin, and a remote one
// needs a URL that its pattern matches.
bool context_matches(const CallerContext& context, const CallerOrigin& origin) {
  if (std::holds_alternative<LocalContext>(context)) return std::holds_alternative<LocalOrigin>(origin);
  const auto* url = std::get_if<weburl::Url>(&origin);
  if (url == nullptr) return false;
  return std::get<RemoteContext>(context).pattern.matches(*url);
}

// One hit in either list is enough. With both lists empty nothing matches, so a capability that
// names no window and no web view grants nothing.
bool labels_match(const CommandGrant& grant, std::string_view window_label, std::string_view webview_label) {
  for (const auto& glob : grant.webviews) {
    if (glob.matches(webview_label)) return true;
  }
  for (const auto& glob : grant.windows) {
    if (glob.matches(window_label)) return true;
  }
  return false;
}

}  // namespace

// `manifests` is moved into the policy only after the loop, because each Resolver's rules point
// into it.
Result<AccessPolicy> AccessPolicy::resolve(std::map<std::string, GroupManifest, std::less<>> manifests,
                                           const std::vector<CapabilityRecord>& capabilities) {
  GrantTable grants;
  GrantTable denials;
  for (const CapabilityRecord& capability : capabilities) {
    // The contexts of the declaration: local first, then each remote pattern in order.
    std::vector<CallerContext> contexts;
    if (capability.local) contexts.emplace_back(LocalContext{});
    for (const std::string& url : capability.remote_urls) {
      auto remote = compile_remote_pattern(url);
      if (!remote) return std::unexpected(remote.error());
      contexts.emplace_back(std::move(*remote));
    }
    auto windows = compile_globs(capability.windows);
    if (!windows) return std::unexpected(windows.error());
    auto webviews = compile_globs(capability.webviews);
    if (!webviews) return std::unexpected(webviews.error());

    // 1. Expand every permission reference.
    Resolver resolver{manifests, {}, {}};
    for (const std::string& reference : capability.permissions) {
      if (auto r = resolver.expand(reference, kAppManifestKey, 0); !r) {
        return fail("capability \"" + capability.identifier + "\": " + r.error().message);
      }
    }
    // 2-3. One grant per context for each allowed command; denied commands likewise.
    for (const auto& [manifest, rule] : resolver.rules) {
      // The same step fills both tables. A capability with the local context and two remote
      // patterns adds three entries for each command, each with its own copy of the globs.
      for (const auto& [commands, table] : {std::pair{&rule->allow, &grants}, std::pair{&rule->deny, &denials}}) {
        for (const std::string& command : *commands) {
          auto& list = (*table)[call_name(manifest->key, command)];
          for (const CallerContext& context : contexts) list.push_back({context, *windows, *webviews, std::nullopt});
        }
      }
    }
  }
  // 4. The tables are ordered maps: ordered by key.
  bool has_app_permissions = manifests.contains(kAppManifestKey);
  // `has_app_permissions` has to be worked out before this line, which moves the map away.
  return AccessPolicy(std::move(manifests), std::move(grants), std::move(denials), has_app_permissions);
}

// nullopt means refused. An admitted call gets copies of at least one grant, in the order the
// capabilities were declared.
std::optional<std::vector<CommandGrant>> AccessPolicy::lookup_grants(std::string_view command,
                                                                     std::string_view window_label,
                                                                     std::string_view webview_label,
                                                                     const CallerOrigin& origin) const {
  // 1. Denial first: the context alone decides.
  if (auto denied = denials_.find(command); denied != denials_.end()) {
    for (const CommandGrant& denial : denied->second) {
      // The denial's window and web view globs are not consulted, so a denial declared for one
      // window blocks the command in all windows for that context, whatever grants exist.
      if (context_matches(denial.context, origin)) return std::nullopt;
    }
  }
  // 2. The command's grants.
  auto granted = grants_.find(command);
  if (granted == grants_.end()) return std::nullopt;
  // 3. Those that match the caller, in order.
  std::vector<CommandGrant> matching;
  for (const CommandGrant& grant : granted->second) {
    if (context_matches(grant.context, origin) && labels_match(grant, window_label, webview_label)) {
      matching.push_back(grant);
    }
  }
  // An empty list would look like an admission without grants, so it becomes a refusal.
  if (matching.empty()) return std::nullopt;
  return matching;
}

}  // namespace shell
