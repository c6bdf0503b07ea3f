// shell/stack_thread.hpp: running one function on a named thread with a stack of a chosen size,
// which std::thread cannot do.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "shell/error.hpp"

namespace shell {

// Starts `body` on a new thread named `name` with `stack_bytes` of stack and waits for it to end.
// An error means the thread could not be started (the text is the system's).
Result<> run_on_stack_thread(const std::string& name, std::size_t stack_bytes, const std::function<void()>& body);

}  // namespace shell
