/*
 * Adds the program's own command group to the shell's built-in ones and resolves a single parsed
 * capability against them together, handing parse and resolve errors back to the caller as values.
 */
#include "lib/app_manifest.hpp"

namespace velmoran {

shell::GroupManifest app_manifest() {
  return shell::make_manifest(std::string(shell::kAppManifestKey),
                              {"close_window", "minimize_window", "start_drag_window", "toggle_maximize_window"}, {});
}

shell::Result<shell::AccessPolicy> resolve_policy(std::string_view capability_json) {
  auto capability = shell::parse_capability(capability_json);
  if (!capability) return std::unexpected(capability.error());
  auto manifests = shell::builtin_manifests();
  manifests.emplace(std::string(shell::kAppManifestKey), app_manifest());
  return shell::AccessPolicy::resolve(std::move(manifests), {*capability});
}

}  // namespace velmoran
