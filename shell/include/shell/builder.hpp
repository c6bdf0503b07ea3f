// shell/builder.hpp: assembling and running a shell application.
//
// For: the command-handler and setup-hook slots, the name of the program's log file, and run(),
// which builds the application, runs the event loop on the calling thread and ends the process with
// status 0 when the last window is gone. Both slots take plain functions: they hold no captured
// state.
#pragma once

#include <string>
#include <utility>

#include "shell/app.hpp"
#include "shell/context.hpp"
#include "shell/error.hpp"
#include "shell/invoke.hpp"

namespace shell {

// Takes an admitted page call that is not for a built-in command group. Returns true when it took
// the call (and has replied or will reply), false when it does not know the command; the shell
// then rejects the call with "Command <name> not found".
using CommandHandler = bool (*)(Invoke& invoke);

// Called once on the event-loop thread when the loop is ready, after the configured windows marked
// for creation exist. An error ends the program with a fatal error.
using SetupHook = Result<> (*)(App& app);

class Builder {
 public:
  Builder() = default;

  Builder& command_handler(CommandHandler handler) {
    handler_ = handler;
    return *this;
  }
  Builder& setup_hook(SetupHook hook) {
    hook_ = hook;
    return *this;
  }

  // The file that keeps the program's log lines (shell::log::write), in the log folder of the
  // configuration's identifier (see README: Troubleshooting). Without a name there is no file.
  Builder& log_file(std::string name) {
    log_file_ = std::move(name);
    return *this;
  }

  [[nodiscard]] CommandHandler handler() const { return handler_; }
  [[nodiscard]] const std::string& log_file() const { return log_file_; }
  [[nodiscard]] SetupHook hook() const { return hook_; }

  // Builds the application and runs it. Does not return while the program runs: the process exits
  // with status 0 when the last window has been destroyed, and with status 101 when the setup hook
  // fails. Returns only with an error, when building the application failed.
  [[nodiscard]] Error run(Context context) &&;

 private:
  static bool handle_nothing(Invoke&) { return false; }
  static Result<> do_nothing(App&) { return {}; }

  CommandHandler handler_ = &handle_nothing;
  SetupHook hook_ = &do_nothing;
  std::string log_file_;
};

}  // namespace shell
