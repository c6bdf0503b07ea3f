// Reading the Badging API call's arguments (core/policy/app_badge.hpp), apart from the badge itself
// so that the backends, which show the badge, need no JSON.
#pragma once

#include <nlohmann/json.hpp>

#include "core/policy/app_badge.hpp"
#include "shell/error.hpp"

namespace shell::detail {

// The call's arguments: {"contents": n} with n a whole number from 0 (0 clears, as the API has
// it) up to 2^53 - 1, or {"contents": null} (or no `contents`) for the flag.
Result<AppBadge> read_app_badge(const nlohmann::json& args);

}  // namespace shell::detail
