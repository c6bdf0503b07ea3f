// The access policy of this program: the resolved grant table, and admission of page calls by
// command, window, web view and caller URL, through the shell's real admission function.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/runtime/admission.hpp"
#include "lib/app_manifest.hpp"
#include "lib/context.hpp"

namespace velmoran {
namespace {

using shell::detail::admit;

// Scheme and host only: the tests append "/", a path or ":444/" to it, and one test swaps its
// first five characters, so a trailing slash or a scheme other than https would break them.
const std::string kOrigin = SERVICE_ORIGIN;

// Goes through the program's own generate_context(), so the tests judge the compiled-in grant
// declaration. The context is built once, on the first call, and stays alive as a static, which
// keeps the returned reference valid for every test. If building throws, the static stays unset
// and the next call tries again.
const shell::AccessPolicy& policy() {
  static const shell::Context context = generate_context();
  return *context.access_policy;
}

// The granted commands, group by group, and the program's own four.
const std::map<std::string, std::vector<std::string>> kGranted = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "shell_version",
      "supports_multiple_windows", "version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
      "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
      "set_visible"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name",
      "available_monitors",
      "close",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "inner_position",
      "inner_size",
      "internal_toggle_maximize",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "minimize",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "scale_factor",
      "scene_identifier",
      "start_dragging",
      "theme",
      "title",
      "toggle_maximize"}},
};
// Bare names without the "plugin:group|" prefix, spelt as find_command() in commands.cpp matches
// them. They must stay in step with that switch and with the program's own rules.
const std::vector<std::string> kAppCommands = {"close_window", "minimize_window", "start_drag_window",
                                               "toggle_maximize_window"};

// Compares the whole table, so a grant too many fails as surely as one missing. Changing the
// capability file means changing kGranted or kAppCommands with it.
TEST(Policy, GrantTableIsThe96BuiltInRowsAndOurFour) {
  std::vector<std::string> expected;
  for (const auto& [group, commands] : kGranted) {
    for (const auto& command : commands) expected.push_back("plugin:" + group + "|" + command);
  }
  // 8 + 4 + 5 + 22 + 8 + 1 + 12 + 4 + 32, in the order of kGranted. Checked before the program's
  // own four go in, so a slip in the list above shows up as a wrong count.
  EXPECT_EQ(expected.size(), 96U);
  expected.insert(expected.end(), kAppCommands.begin(), kAppCommands.end());
  // The bare names were appended last but belong elsewhere in byte order: close_window and
  // minimize_window come before "plugin:...", start_drag_window and toggle_maximize_window after
  // it.
  std::sort(expected.begin(), expected.end());

  std::vector<std::string> keys;
  for (const auto& [key, grants] : policy().grants()) {
    keys.push_back(key);
    // Has to be an ASSERT, since the checks below index grants[0] and grants[1]. The order matters
    // too: the local grant comes first, the remote one second.
    ASSERT_EQ(grants.size(), 2U) << key;
    EXPECT_TRUE(std::holds_alternative<shell::LocalContext>(grants[0].context)) << key;
    const auto* remote = std::get_if<shell::RemoteContext>(&grants[1].context);
    ASSERT_NE(remote, nullptr) << key;
    EXPECT_EQ(remote->source, kOrigin) << key;
    for (const auto& grant : grants) {
      ASSERT_EQ(grant.windows.size(), 1U) << key;
      EXPECT_EQ(grant.windows[0].source(), "main") << key;
      // No web view patterns: the grant hangs on the window label "main" alone.
      EXPECT_TRUE(grant.webviews.empty()) << key;
      EXPECT_FALSE(grant.scope_id) << key;
    }
  }
  EXPECT_EQ(keys, expected);  // the map's order is byte order
  EXPECT_TRUE(policy().denials().empty());
  // This flag decides how bare command names are treated. Without it, a local page may call a bare
  // name that has no grant, as a later test shows.
  EXPECT_TRUE(policy().has_app_permissions());
  EXPECT_EQ(policy().manifests().size(), 12U);  // the eleven groups and the program's own
}

TEST(Policy, ManifestsHaveOneRulePairPerCommand) {
  // Counts the commands each group knows, not those granted: core:window knows 79, of which the
  // table above grants 32.
  const std::map<std::string, std::size_t> kCommands = {
      {"core:app", 16},  {"core:event", 4},    {"core:image", 5},
      {"core:menu", 22}, {"core:path", 8},     {"core:resources", 1},
      {"core:tray", 12}, {"core:webview", 18}, {"core:window", 79},
      {"log", 1},        {"core", 0}};
  for (const auto& [key, count] : kCommands) {
    const auto& manifest = policy().manifests().at(key);
    // One allow- and one deny- rule per command, so core:window has 2 * 79 = 158. The "core" group
    // has no commands and thus no rules, only a default set that names other groups' sets.
    EXPECT_EQ(manifest.permissions.size(), 2 * count) << key;
  }
  // Underscores in a command become hyphens in its permission name: set_title gives
  // allow-set-title. The rule exists here although the program does not grant it.
  EXPECT_TRUE(policy().manifests().at("core:window").permissions.contains("allow-set-title"));
  EXPECT_TRUE(policy().manifests().at("core:window").permissions.contains("deny-set-title"));
  EXPECT_EQ(policy().manifests().at("core").default_set.permissions.front(), "core:path:default");
}

// Turns the outcome into one string, so a case can compare admission and the exact refusal text
// alike. The same label serves as window and web view, so these tests never cover a web view named
// differently from its window.
std::string decide(const shell::AccessPolicy& p, const std::string& command, const std::string& window,
                   const std::string& url) {
  static std::mutex lock;
  auto result = admit(&p, lock, command, url, {"shell"}, [&] {
    return shell::detail::CallerLabels{window, window, {}};
  });
  return result ? "admitted" : result.error().message;
}

TEST(Policy, AdmissionFollowsTheGrantTable) {
  const std::string page = kOrigin + "/";
  struct Case {
    std::string command, window, url, outcome;
  };
  // Labels, names and origins must match exactly: "Main", "main2" and "main " are all refused, and
  // so is port 8443. The refusal repeats the command verbatim, hence the two spaces after
  // "minimize " with its trailing blank. plugin:__shell__|fetch_channel is admitted from a foreign
  // page and an unlisted window although the grant table has no row for it.
  const std::vector<Case> cases = {
      {"plugin:window|minimize", "main", page, "admitted"},
      {"plugin:window|minimize", "main", kOrigin + "/channels/42?x=1&y=%20#frag", "admitted"},
      {"plugin:window|start_dragging", "main", page, "admitted"},
      {"plugin:window|internal_toggle_maximize", "main", page, "admitted"},
      {"plugin:path|join", "main", page, "admitted"},
      {"plugin:window|maximize", "main", page, "Command plugin:window|maximize not allowed by ACL"},
      {"plugin:window|set_title", "main", page, "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:app|exit", "main", page, "Command plugin:app|exit not allowed by ACL"},
      {"plugin:webview|create_webview_window", "main", page,
       "Command plugin:webview|create_webview_window not allowed by ACL"},
      {"plugin:log|log", "main", page, "Command plugin:log|log not allowed by ACL"},
      {"plugin:log|log", "main", "http://shell.localhost/", "Command plugin:log|log not allowed by ACL"},
      {"plugin:log|log", "other", page, "Command plugin:log|log not allowed by ACL"},
      {"plugin:window|minimize", "Main", page, "Command plugin:window|minimize not allowed by ACL"},
      {"plugin:window|minimize", "main2", page, "Command plugin:window|minimize not allowed by ACL"},
      {"plugin:window|minimize", "main ", page, "Command plugin:window|minimize not allowed by ACL"},
      {"plugin:window|minimize", "settings", page, "Command plugin:window|minimize not allowed by ACL"},
      {"plugin:window|minimize", "main", "https://evil.example/",
       "Command plugin:window|minimize not allowed by ACL"},
      {"plugin:window|minimize", "main", "https://evil.example/?" + kOrigin,
       "Command plugin:window|minimize not allowed by ACL"},
      {"plugin:window|Minimize", "main", page, "Command plugin:window|Minimize not allowed by ACL"},
      {"plugin:window|minimize ", "main", page, "Command plugin:window|minimize  not allowed by ACL"},
      {"Plugin:window|minimize", "main", page, "Command Plugin:window|minimize not allowed by ACL"},
      {"plugin:nosuchgroup|minimize", "main", page, "Command plugin:nosuchgroup|minimize not allowed by ACL"},
      {"plugin:window|minimize", "main",
       "http://shell.localhost/index.html",  // not an origin the shell serves
       "Command plugin:window|minimize not allowed by ACL"},
      {"plugin:window|minimize", "main", "https://shell.localhost:8443/",
       "Command plugin:window|minimize not allowed by ACL"},
      {"plugin:window|minimize", "main", "https://shell.localhost/", "admitted"},
      {"plugin:window|minimize", "main", "shell://localhost/", "admitted"},
      {"plugin:window|minimize", "main", "not a url", "Command plugin:window|minimize not allowed by ACL"},
      {"plugin:__shell__|fetch_channel", "anything", "https://evil.example/", "admitted"},
      // The program brings rules of its own, so its bare names are looked up like any other.
      {"minimize_window", "main", page, "admitted"},
      {"toggle_maximize_window", "main", "https://shell.localhost/", "admitted"},
      {"close_window", "other", page, "Command close_window not allowed by ACL"},
      {"unknown_command", "main", "http://shell.localhost/", "Command unknown_command not allowed by ACL"},
      {"unknown_command", "main", page, "Command unknown_command not allowed by ACL"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide(policy(), c.command, c.window, c.url), c.outcome)
        << c.command << " / " << c.window << " / " << c.url;
  }
  // The service host over plain http is another origin.
  std::string http = kOrigin;
  // Cuts the five characters of "https" and puts in four, leaving "://" and the host as they were.
  http.replace(0, 5, "http");
  EXPECT_EQ(decide(policy(), "plugin:window|minimize", "main", http + "/"),
            "Command plugin:window|minimize not allowed by ACL");
}

TEST(Policy, WithoutRulesOfItsOwnABareNameFromALocalPageIsAdmitted) {
  auto capability = shell::parse_capability(R"({"identifier": "t", "windows": ["main"], "local": true,
      "remote": {"urls": ["https://example.com"]}, "permissions": ["core:default"]})");
  ASSERT_TRUE(capability);
  // Only the built-in manifests go in, not app_manifest(), which is what leaves
  // has_app_permissions() false.
  auto p = shell::AccessPolicy::resolve(shell::builtin_manifests(), {*capability});
  ASSERT_TRUE(p) << p.error().message;
  EXPECT_FALSE(p->has_app_permissions());
  EXPECT_EQ(decide(*p, "anything_at_all", "main", "https://shell.localhost/"), "admitted");
  // Listing the URL under "remote" is not enough: the leniency towards bare names holds for local
  // pages only.
  EXPECT_EQ(decide(*p, "anything_at_all", "main", "https://example.com/"),
            "Command anything_at_all not allowed by ACL");
}

// Allows and denies the same command in one capability. The deny rule wins, and its message is the
// same as for a command that was never granted.
TEST(Policy, DenialsWinWhateverTheLabels) {
  auto capability = shell::parse_capability(R"({"identifier": "t", "windows": ["main"], "local": true,
      "permissions": ["core:window:allow-minimize", "core:window:deny-minimize"]})");
  auto p = shell::AccessPolicy::resolve(shell::builtin_manifests(), {*capability});
  ASSERT_TRUE(p);
  EXPECT_EQ(decide(*p, "plugin:window|minimize", "main", "https://shell.localhost/"),
            "Command plugin:window|minimize not allowed by ACL");
}

// The four declarations are well formed but name an unknown permission, an unknown group, a broken
// URL pattern and a broken window pattern.
TEST(Policy, BadDeclarationsFailToResolve) {
  for (const char* json :
       {R"({"identifier": "t", "permissions": ["core:window:allow-fly"]})",
        R"({"identifier": "t", "permissions": ["nosuch:default"]})",
        R"({"identifier": "t", "remote": {"urls": ["https://(unclosed"]}, "permissions": []})",
        R"({"identifier": "t", "windows": ["[main"], "permissions": []})"}) {
    auto capability = shell::parse_capability(json);
    // Parsing has to succeed, or the failure below would not prove that resolving is the step that
    // rejects them.
    ASSERT_TRUE(capability) << json;
    auto p = shell::AccessPolicy::resolve(shell::builtin_manifests(), {*capability});
    ASSERT_FALSE(p) << json;
    EXPECT_FALSE(p.error().message.empty());
  }
  // A misspelt key, by contrast, is already refused while parsing.
  EXPECT_FALSE(shell::parse_capability(R"({"identifier": "t", "windos": []})"));
}

// Random names, labels and URLs: nothing is admitted unless the table has the name, the label is
// "main" and the URL is the local origin or the service origin over https.
TEST(Policy, RandomCallersAreNeverAdmittedOutsideTheTable) {
  // A fixed seed makes each run draw the same callers, so a failure can be repeated.
  std::mt19937 random(20261214);
  const std::vector<std::string> names = {"plugin:window|minimize", "plugin:window|maximize",
                                          "plugin:log|log",         "minimize_window",
                                          "plugin:app|exit",        "plugin:x|y",
                                          "plugin:window|",         "plugin:",
                                          "close_window",           "plugin:path|join",
                                          "plugin:window|close"};
  // Near misses of "main", plus "*", which as a caller's label is plain text and must not act as a
  // pattern.
  const std::vector<std::string> windows = {"main", "Main", "main ", "", "*", "mai", "other", "main\n"};
  const std::vector<std::string> urls = {kOrigin + "/",
                                         kOrigin + "/a?b#c",
                                         "http://shell.localhost/",
                                         "https://evil.example/",
                                         "http://chat.velmoran.com/",
                                         "data:text/html,x",
                                         "about:blank",
                                         "file:///etc/passwd",
                                         "",
                                         "https://chat.velmoran.com.evil/",
                                         kOrigin + ":444/"};
  // Few draws should be admitted: 3/4 unflipped, 5 of 11 names granted, 1 of 8 labels and 2 of 11
  // URLs give about 31 in 4000. Shortening the loop or adding more bad values thins out the
  // positive cases.
  for (int i = 0; i < 4000; ++i) {
    std::string name = names[random() % names.size()];
    // No name in the list is empty, so the modulo never divides by zero. The flip can also hit
    // punctuation, turning "|" into a backslash; either way the name drops out of the table.
    if (random() % 4 == 0) name[random() % name.size()] ^= 0x20;  // flip a letter's case
    const std::string& window = windows[random() % windows.size()];
    const std::string& url = urls[random() % urls.size()];
    const bool admitted = decide(policy(), name, window, url) == "admitted";
    // Looked up after the flip, with the name that was really sent.
    const bool in_table = policy().grants().contains(name);
    auto origin = shell::detail::classify_caller(url, {"shell"});
    bool origin_ok = std::holds_alternative<shell::LocalOrigin>(origin);
    // Compares the origin alone, so "/a?b#c" after the service origin still passes while ":444/"
    // does not. A caller classified as neither local nor a URL keeps false.
    if (const auto* u = std::get_if<weburl::Url>(&origin)) origin_ok = u->origin() == kOrigin;
    // Equality checks both directions: a caller who meets all three conditions must be admitted,
    // not merely the others refused.
    EXPECT_EQ(admitted, in_table && window == "main" && origin_ok) << name << " / " << window << " / " << url;
  }
}

}  // namespace
}  // namespace velmoran
