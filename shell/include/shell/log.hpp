// shell/log.hpp: the shell's log channel. Messages go nowhere until an application installs a
// sink; a program that installs none shows nothing.
#pragma once

#include <string_view>

namespace shell::log {

enum class Level : unsigned char { warn, error };
using Sink = void (*)(Level level, std::string_view message);

void set_sink(Sink sink);  // before run(); not thread-safe against concurrent logging
void warn(std::string_view message);

}  // namespace shell::log
