#include "core/builtin_groups.hpp"

namespace shell::detail {

bool dispatch_builtin(std::string_view /*group*/, std::string_view /*command*/, Invoke& /*invoke*/) {
  return false;  // no built-in group is registered yet
}

std::span<const std::string_view> page_support_scripts() { return {}; }

}  // namespace shell::detail
