// The program's own command group: allow-/deny- rules for the four window-control commands, so
// that they are granted like the shell's commands (by window and caller origin).
#pragma once

#include "shell/access.hpp"

namespace velmoran {

shell::GroupManifest app_manifest();

// Resolves the grant declaration (capability JSON) against the shell's groups and ours.
shell::Result<shell::AccessPolicy> resolve_policy(std::string_view capability_json);

}  // namespace velmoran
