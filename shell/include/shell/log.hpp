// shell/log.hpp: the shell's log channel.
//
// write(): the program's own lines (refusals, drops, start failures, retries), on stderr and, once
// the shell has opened it at the start of run(), in the program's log file (see Builder::log_file).
// warn(): messages for an application-installed sink; they go nowhere until an application
// installs one.
#pragma once

#include <string_view>

namespace shell::log {

// Writes `text` (one line, or several each ended by a newline; a last newline is optional) to
// stderr and to the log file. Lines must be bounded and must never hold secrets (the call key,
// cookies) or page content beyond a short escaped excerpt. Thread-safe.
void write(std::string_view text);

enum class Level : unsigned char { warn, error };
using Sink = void (*)(Level level, std::string_view message);

void set_sink(Sink sink);  // before run(); not thread-safe against concurrent logging
void warn(std::string_view message);

}  // namespace shell::log
