// The process's current directory and the system's folder for temporary files, as UTF-8 text.
// One definition per platform.
#pragma once

#include <string>

#include "shell/error.hpp"

namespace shell::platform {

Result<std::string> current_directory();
Result<std::string> temporary_directory();

}  // namespace shell::platform
