// Start-up: assembles the shell, builds the application context on a worker thread with a large
// stack, and runs the shell. Never returns: the process ends with status 0 after the last window
// closes, or 101 after a fatal start-up failure (one line on the standard error stream, and in the
// log file once the shell has opened it).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "shell/context.hpp"
#include "shell/error.hpp"

namespace velmoran {

using ContextFactory = shell::Context (*)();
using ThreadRunner = shell::Result<> (*)(const std::string& name, std::size_t stack_bytes,
                                         const std::function<void()>& body);

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
inline constexpr const char* kContextThreadName = "gen-app-context";
// The program's log file, in the log folder of the configuration's identifier.
inline constexpr const char* kLogFileName = "velmoran-chat.log";

[[noreturn]] void start(ContextFactory make_context, ThreadRunner run_thread);

}  // namespace velmoran
