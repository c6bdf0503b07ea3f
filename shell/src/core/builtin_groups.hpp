// The shell's built-in command groups ("plugin:<group>|<command>") and its own page support.
#pragma once

#include <span>
#include <string_view>

#include "shell/invoke.hpp"

namespace shell::detail {

// Runs `command` of built-in `group`. False when no group of that name handles the command.
bool dispatch_builtin(std::string_view group, std::string_view command, Invoke& invoke);

// The shell's own initialisation scripts for every page (bridge, drag regions), in order.
std::span<const std::string_view> page_support_scripts();

}  // namespace shell::detail
