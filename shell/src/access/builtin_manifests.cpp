// The shell's command groups and their default sets.
#include <algorithm>

#include "shell/access.hpp"

namespace shell {

// Gives each command a pair of permissions, one allowing and one denying it, and a default set
// that refers to the allowing ones. `default_allowed` should be a subset of `commands`: this is
// not checked here, and a stray name only shows up as an unknown permission when the default set
// is expanded.
GroupManifest make_manifest(std::string key, const std::vector<std::string>& commands,
                            const std::vector<std::string>& default_allowed) {
  GroupManifest manifest;
  manifest.key = std::move(key);
  // Resolver::expand compares against this identifier, which is what makes "core:window:default"
  // open the set. The permission names below start with "allow-" or "deny-", so they can't clash
  // with it.
  manifest.default_set.identifier = "default";
  // Permission names use hyphens while commands keep their underscores. The parameter is a copy,
  // so the caller's string is untouched.
  auto rule_name = [](std::string command) {
    std::replace(command.begin(), command.end(), '_', '-');
    return command;
  };
  for (const std::string& command : commands) {
    const std::string name = rule_name(command);
    // For "is_maximized" this adds "allow-is-maximized", whose rule still lists "is_maximized",
    // the spelling that ends up in the call name. emplace keeps the first entry, so a repeated
    // command changes nothing.
    manifest.permissions.emplace("allow-" + name, PermissionRule{"allow-" + name, {command}, {}});
    manifest.permissions.emplace("deny-" + name, PermissionRule{"deny-" + name, {}, {command}});
  }
  // The references carry no group, so they are resolved within the group whose set is being
  // expanded.
  for (const std::string& command : default_allowed) manifest.default_set.permissions.push_back("allow-" + rule_name(command));
  return manifest;
}

namespace {

// One row of the table below. Commands in `others` get permissions too, but a capability has to
// name them one by one.
struct Group {
  const char* key;
  std::vector<std::string> granted_by_default;
  std::vector<std::string> others;
};

// Moving a command into a group's first list grants it to each capability that refers to that
// group's default or to "core:default". The names are part of the page-facing call and of the
// permission names, so renaming one affects both.
std::vector<Group> groups() {
  return {
      {"core:app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "shell_version",
        "supports_multiple_windows", "version"},
       {"app_hide", "app_show", "default_window_icon", "exit", "fetch_data_store_identifiers", "remove_data_store",
        "set_app_theme", "set_dock_visibility"}},
      {"core:event", {"emit", "emit_to", "listen", "unlisten"}, {}},
      {"core:image", {"from_bytes", "from_path", "new", "rgba", "size"}, {}},
      {"core:menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
        "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
        "text"},
       {}},
      {"core:path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"},
       {}},
      {"core:resources", {"close"}, {}},
      {"core:tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
        "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"},
       {}},
      {"core:webview",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"},
       {"clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
        "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus", "set_webview_position",
        "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_show"}},
      {"core:window",
       {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
        "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
        "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
        "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
        "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"},
       // Not in the default set: close, minimize, start_dragging and toggle_maximize are granted one
       // by one where a program wants them.
       {"center", "close", "create", "destroy", "hide", "maximize", "minimize", "request_user_attention",
        "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count", "set_badge_label",
        "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon", "set_cursor_position",
        "set_cursor_visible", "set_decorations", "set_effects", "set_enabled", "set_focus", "set_focusable",
        "set_fullscreen", "set_fullscreen_on_monitor", "set_icon", "set_ignore_cursor_events", "set_max_size",
        "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon", "set_position",
        "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size",
        "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style",
        "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging", "toggle_maximize",
        "unmaximize", "unminimize"}},
  };
}

}  // namespace

// Builds a fresh map on each call: the nine "core:" groups, "log" and the aggregate "core", eleven
// entries in all. The caller owns the result and can add groups before handing it to
// AccessPolicy::resolve.
std::map<std::string, GroupManifest, std::less<>> builtin_manifests() {
  std::map<std::string, GroupManifest, std::less<>> manifests;
  for (const Group& group : groups()) {
    // Both lists are joined so that the commands left out of the default can still be allowed or
    // denied by name. "core:webview" has 4 and 14 commands, which gives 36 permissions and a
    // default set of 4.
    std::vector<std::string> all = group.granted_by_default;
    all.insert(all.end(), group.others.begin(), group.others.end());
    manifests.emplace(group.key, make_manifest(group.key, all, group.granted_by_default));
  }
  // This group is outside the aggregate below, so "core:default" does not cover it and a
  // capability has to refer to "log:default" or "log:allow-log".
  manifests.emplace("log", make_manifest("log", {"log"}, {"log"}));
  // The aggregate: only a default set, which bundles the nine group defaults.
  GroupManifest core;
  core.key = "core";
  // Members are written with their full group, because a bare name would be looked up in "core",
  // which has no permissions of its own. "core:default" expands at depth 0, "core:window:default"
  // at 1 and "allow-title" at 2, well within the resolver's limit. A new "core:" group must be
  // added here as well to be part of the bundle.
  core.default_set = {"default",
                      {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
                       "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
                       "core:tray:default"}};
  manifests.emplace("core", std::move(core));
  return manifests;
}

}  // namespace shell
