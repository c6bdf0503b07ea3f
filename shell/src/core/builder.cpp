/*
 * Runs the application once and hands back only a failed build; an exit code or a fatal error ends
 * the process here.
 */
#include "shell/builder.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/runtime.hpp"

namespace shell {

Error Builder::run(Context context) && {
  // Held in an optional so that it can be destroyed early: std::exit does not run the destructors
  // of this function's locals.
  std::optional<detail::Runtime> runtime(std::in_place, *this, std::move(context), platform::make_backend());
  detail::RunOutcome outcome = runtime->run();
  runtime.reset();  // release windows, web views and the backend before the process ends
  if (auto* exit = std::get_if<detail::ExitCode>(&outcome)) {
    std::fflush(stdout);
    std::exit(exit->code);
  }
  if (auto* fatal = std::get_if<detail::FatalError>(&outcome)) {
    std::fprintf(stderr, "fatal error: %s\n", fatal->message.c_str());
    std::fflush(stdout);
    std::exit(101);
  }
  return std::get<detail::BuildFailed>(outcome).error;
}

}  // namespace shell
