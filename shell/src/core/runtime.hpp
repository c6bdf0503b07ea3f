// The running shell: owns the context, the backend and the windows, routes page calls.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "platform/backend.hpp"
#include "shell/builder.hpp"

namespace shell::detail {

class Runtime;

struct WindowState final : platform::WindowEvents, std::enable_shared_from_this<WindowState> {
  std::string label;
  Runtime* runtime = nullptr;
  std::unique_ptr<platform::NativeWindow> native;  // touched on the loop thread only; null once destroyed
  std::shared_ptr<WebViewState> webview;

  void close_requested() override;
  void page_call(platform::PageCall call) override;
};

struct WebViewState {
  std::string label;
  Runtime* runtime = nullptr;
  mutable std::mutex link_mutex;      // guards `window`
  std::weak_ptr<WindowState> window;  // the window created with this web view, if any
};

// How a run ended.
struct ExitCode {
  int code;
};
struct BuildFailed {
  Error error;
};
struct FatalError {
  std::string message;
};
using RunOutcome = std::variant<ExitCode, BuildFailed, FatalError>;

class Runtime {
 public:
  Runtime(Builder builder, Context context, std::unique_ptr<platform::Backend> backend);
  ~Runtime();

  // Builds the application and runs the loop until the last window is gone or a fatal error.
  RunOutcome run();

  [[nodiscard]] const Context& context() const { return context_; }
  platform::Backend& backend() { return *backend_; }
  [[nodiscard]] const std::string& call_key() const { return call_key_; }

  Result<Window> build_window(WindowConfig config, std::vector<InitScript> scripts);
  std::vector<Window> windows();

  // Runs `op` on the loop thread with the window's native object. Fire-and-forget from other threads.
  Result<> on_window(const std::shared_ptr<WindowState>& window,
                     std::function<Result<>(platform::NativeWindow&)> op);
  Result<bool> query_maximized(const std::shared_ptr<WindowState>& window);
  Result<> request_close(const std::shared_ptr<WindowState>& window);
  void handle_close_request(const std::shared_ptr<WindowState>& window);

  // A page call from a web view: call-key check, admission, dispatch.
  void page_call(const std::shared_ptr<WebViewState>& webview, platform::PageCall call);
  // Dispatch of an admitted call to the built-in groups or the command handler.
  void dispatch(Invoke& invoke);

 private:
  Result<Window> build_window_on_loop(WindowConfig config, std::vector<InitScript> scripts);
  void destroy_window(const std::shared_ptr<WindowState>& window);
  void fatal(std::string message);

  Builder builder_;
  Context context_;
  std::unique_ptr<platform::Backend> backend_;
  std::string call_key_;
  std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<WindowState>, std::less<>> windows_;
  std::optional<std::string> fatal_;
};

}  // namespace shell::detail
