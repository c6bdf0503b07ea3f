#include "lib/startup.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "lib/commands.hpp"
#include "lib/setup.hpp"
#include "shell/builder.hpp"
#include "shell/log.hpp"

namespace velmoran {

void start(ContextFactory make_context, ThreadRunner run_thread) {
  // The builder knows the program's command table and its setup hook.
  shell::Builder builder;
  builder.command_handler(&handle_command);
  builder.setup_hook(&setup);
  builder.log_file(kLogFileName);

  // The context is built on a worker thread of its own with an 8 MiB stack; a failure there is
  // reported from the worker.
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

  // No context: the worker failed and said why; one more line, and out at once without unwinding.
  if (!context) {
    std::fputs("creating the generated application context failed abnormally\n", stderr);
    std::fflush(stderr);
    std::_Exit(101);
  }

  // The shell runs the program until it ends; run() returns only when building the application
  // failed.
  shell::Error error = std::move(builder).run(std::move(*context));
  shell::log::write("building the application failed: " + error.message);
  std::exit(101);
}

}  // namespace velmoran
