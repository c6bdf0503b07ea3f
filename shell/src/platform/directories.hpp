// The process's current directory, the system's folder for temporary files and the folder of a
// program's log, as UTF-8 text. One definition per platform.
#pragma once

#include <string>
#include <string_view>

#include "shell/error.hpp"

namespace shell::platform {

Result<std::string> current_directory();
Result<std::string> temporary_directory();
// Where the program known as `identifier` keeps its log, in the user's state folder: POSIX
// `$XDG_STATE_HOME/<identifier>` (`~/.local/state/<identifier>` when that is unset or not an
// absolute path); Windows `<LocalAppData>\<identifier>\logs`. `identifier` is one path component.
Result<std::string> log_directory(std::string_view identifier);

}  // namespace shell::platform
