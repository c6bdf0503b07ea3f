// The command table: the program's four window-control commands.
#pragma once

#include "shell/invoke.hpp"

namespace velmoran {

// close_window, minimize_window, start_drag_window, toggle_maximize_window, each acting on the
// calling window and answering JSON null. Returns false for any other name.
bool handle_command(shell::Invoke& invoke);

}  // namespace velmoran
