// Internal readers shared by the configuration and window-record parsers.
#pragma once

#include "core/config/json_reader.hpp"
#include "shell/window_config.hpp"

namespace shell::detail {

Result<WindowConfig> read_window_config(const Json& value, std::string_view what);
std::size_t window_field_count();

}  // namespace shell::detail
