// The shell's built-in command groups ("plugin:<group>|<command>") and its own page support.
#pragma once

#include <span>
#include <string_view>

#include "shell/invoke.hpp"

namespace shell::detail {

class Runtime;

// Runs `command` of built-in `group`. False when no group of that name handles the command.
bool dispatch_builtin(Runtime& runtime, std::string_view group, std::string_view command, Invoke& invoke);

}  // namespace shell::detail
