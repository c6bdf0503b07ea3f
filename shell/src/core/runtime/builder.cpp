#include "shell/builder.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/log/log_file.hpp"
#include "core/runtime/runtime.hpp"
#include "shell/log.hpp"

namespace shell {

Error Builder::run(Context context) && {
  if (!log_file_.empty()) {
    detail::open_process_log(context.config.identity.identifier, log_file_);
    // In the file only: where one run's lines begin.
    detail::append_to_process_log("start of " + context.package_info.name + " " +
                                  to_string(context.package_info.version));
  }
  std::optional<detail::Runtime> runtime(std::in_place, *this, std::move(context), platform::make_backend());
  detail::RunOutcome outcome = runtime->run();
  runtime.reset();  // release windows, web views and the backend before the process ends
  if (auto* exit = std::get_if<detail::ExitCode>(&outcome)) {
    std::fflush(stdout);
    std::exit(exit->code);
  }
  if (auto* fatal = std::get_if<detail::FatalError>(&outcome)) {
    log::write("fatal error: " + fatal->message);
    std::fflush(stdout);
    std::exit(101);
  }
  return std::get<detail::BuildFailed>(outcome).error;
}

}  // namespace shell
