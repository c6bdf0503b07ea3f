// Velmoran Chat: one frameless window around the hosted web client. Command-line arguments and the
// environment are not read.
#include "lib/context.hpp"
#include "lib/startup.hpp"
#include "shell/stack_thread.hpp"

int main() { velmoran::start(&velmoran::generate_context, &shell::run_on_stack_thread); }
