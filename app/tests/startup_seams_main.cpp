// Runs the real start-up sequence with one seam replaced, chosen by the first argument:
//   thread-fails     the worker thread cannot be started
//   context-throws   building the context fails abnormally
//   build-fails      the context builds and the shell fails to build the application
#include <cstring>
#include <stdexcept>

#include "lib/context.hpp"
#include "lib/startup.hpp"
#include "shell/stack_thread.hpp"

namespace {

shell::Result<> thread_cannot_start(const std::string&, std::size_t, const std::function<void()>&) {
  return shell::fail("Resource temporarily unavailable (os error 11)");
}

shell::Context context_throws() { throw std::runtime_error("the compiled-in configuration is invalid"); }

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "thread-fails") == 0) velmoran::start(&velmoran::generate_context, &thread_cannot_start);
  if (std::strcmp(mode, "context-throws") == 0) velmoran::start(&context_throws, &shell::run_on_stack_thread);
  velmoran::start(&velmoran::generate_context, &shell::run_on_stack_thread);
}
