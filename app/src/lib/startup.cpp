#include "lib/startup.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "lib/commands.hpp"
#include "lib/setup.hpp"
#include "shell/builder.hpp"

namespace velmoran {

void start(ContextFactory make_context, ThreadRunner run_thread) {
  // 1-3. The builder with its two slots filled.
  shell::Builder builder;
  builder.command_handler(&handle_command);
  builder.setup_hook(&setup);

  // 4. The context is built on one worker thread with an 8 MiB stack.
  std::optional<shell::Context> context;
  auto ran = run_thread(kContextThreadName, kContextThreadStack, [&] {
    try {
      context = make_context();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "fatal error while creating the application context: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "fatal error while creating the application context: unknown exception\n");
    }
  });
  if (!ran) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", ran.error().message.c_str());
    std::exit(101);
  }

  // 5. A worker that ended abnormally: one line, and out at once without unwinding.
  if (!context) {
    std::fputs("creating the generated application context failed abnormally\n", stderr);
    std::fflush(stderr);
    std::_Exit(101);
  }

  // 6-7. Run; it returns only when building the application failed.
  shell::Error error = std::move(builder).run(std::move(*context));
  std::fprintf(stderr, "building the application failed: %s\n", error.message.c_str());
  std::exit(101);
}

}  // namespace velmoran
