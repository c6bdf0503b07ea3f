// FakeShell: a running shell on the fake backend, for unit tests of code that uses the shell API.
// The event loop runs on a thread of its own; tests act from the test thread or on the loop.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "core/runtime/runtime.hpp"
#include "platform/fake/fake_backend.hpp"

namespace shell::fake {

struct Answer {
  bool settled = false;
  bool ok = false;
  std::string body;
};

// The message text a bridge transport sends for one call (the arguments as JSON text).
std::string page_message(std::string_view command, std::string_view payload, std::string_view key,
                         std::optional<std::string_view> url = std::nullopt);

class FakeShell {
 public:
  // Starts the loop and waits until the setup hook has run. Resets the Recorder first.
  explicit FakeShell(Context context, CommandHandler handler = nullptr, SetupHook hook = nullptr);
  ~FakeShell();  // ends the loop if it still runs
  FakeShell(const FakeShell&) = delete;
  FakeShell& operator=(const FakeShell&) = delete;

  detail::Runtime& runtime() { return *runtime_; }

  Result<Window> build_window(WindowConfig config);
  // Runs `task` on the loop thread and waits for it.
  void on_loop(const std::function<void()>& task);
  // Hands an admitted page call from `webview` to the shell's dispatch, on the loop thread or on the
  // test thread, and returns what the page would have received (settled false: no reply).
  Answer dispatch(const WebView& webview, std::string command, std::string payload, bool on_loop_thread);
  // Waits for the loop to end by itself; nullopt on timeout.
  std::optional<detail::RunOutcome> wait_for_exit(std::chrono::milliseconds timeout);

 private:
  std::unique_ptr<detail::Runtime> runtime_;
  std::promise<detail::RunOutcome> outcome_;
  std::shared_future<detail::RunOutcome> finished_;
  std::promise<void> ready_;
  std::thread loop_;
};

}  // namespace shell::fake
