// core/runtime/: the running shell: builder and app, windows, page-call intake, admission under
// the access policy, invoke routing and the built-in command groups.
//
// The running shell: owns the context, the backend and the windows, routes page calls.
#pragma once

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "core/runtime/page_message.hpp"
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
  void document_committed() override;
};

struct WebViewState {
  std::string label;
  Runtime* runtime = nullptr;
  mutable std::mutex link_mutex;      // guards `window`
  std::weak_ptr<WindowState> window;  // the window created with this web view, if any
  std::string home_origin;            // the origin of the window's own remote page (its record's URL), if any
  // Data queued for this web view's page on channels, by channel id. Guarded by link_mutex.
  std::map<std::uint64_t, std::string> channels;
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

  Result<Window> build_window(WindowConfig config, std::vector<InitScript> scripts,
                              std::string fallback_page = {}, std::optional<OwnTitleBar> title_bar = {});
  std::vector<Window> windows();

  // Runs `op` on the loop thread with the window's native object. Fire-and-forget from other threads.
  Result<> on_window(const std::shared_ptr<WindowState>& window,
                     std::function<Result<>(platform::NativeWindow&)> op);
  Result<bool> query_maximized(const std::shared_ptr<WindowState>& window);
  // Runs a query on the loop thread and waits for its answer (at once when on the loop).
  template <class T>
  Result<T> query(const std::shared_ptr<WindowState>& window,
                  std::function<Result<T>(platform::NativeWindow&)> ask);
  std::shared_ptr<WindowState> find_window(std::string_view label);

  // Event listeners of pages: event name -> (web view, listener id). A page's document may hold at
  // most kMaxListeners of them, for names of at most kMaxEventNameBytes.
  static constexpr std::size_t kMaxListeners = 1000;
  static constexpr std::size_t kMaxEventNameBytes = 256;
  // An emit whose payload, times the listeners it reaches in one document, exceeds this is refused.
  static constexpr std::size_t kMaxEmitBytesPerDocument = 16 * 1024 * 1024;
  Result<> listen(const std::string& event, const std::shared_ptr<WebViewState>& webview, std::uint64_t id);
  void unlisten(const std::string& event, const std::shared_ptr<WebViewState>& webview, std::uint64_t id);
  // Forgets every listener of the web view's page (a new document has committed).
  void forget_listeners(const std::shared_ptr<WebViewState>& webview);
  // Delivers an event to the listening pages (all of them, or those of the web view `target`).
  Result<> emit(const std::string& event, const std::string& payload_json,
                std::optional<std::string_view> target);
  Result<> request_close(const std::shared_ptr<WindowState>& window);
  void handle_close_request(const std::shared_ptr<WindowState>& window);

  // A page call from a web view: call-key check, admission, dispatch.
  void page_call(const std::shared_ptr<WebViewState>& webview, platform::PageCall call);
  // Dispatch of an admitted call to the built-in groups or the command handler; an exception of a
  // handler rejects the call with a generic text (and one log line).
  void dispatch(Invoke& invoke);

 private:
  void dispatch_unguarded(Invoke& invoke);
  Result<Window> build_window_on_loop(WindowConfig config, std::vector<InitScript> scripts,
                                      std::string fallback_page, std::optional<OwnTitleBar> title_bar);
  void destroy_window(const std::shared_ptr<WindowState>& window);
  void fatal(std::string message);

  Builder builder_;
  Context context_;
  std::unique_ptr<platform::Backend> backend_;
  std::string call_key_;
  std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<WindowState>, std::less<>> windows_;
  std::optional<std::string> fatal_;
  std::mutex policy_mutex_;
  std::vector<std::string> custom_protocols_;
  std::mutex events_mutex_;
  struct Listener {
    std::string event;
    std::weak_ptr<WebViewState> webview;
    std::uint64_t id;
  };
  std::vector<Listener> listeners_;
};

template <class T>
Result<T> Runtime::query(const std::shared_ptr<WindowState>& window,
                         std::function<Result<T>(platform::NativeWindow&)> ask) {
  auto run = [window, ask = std::move(ask)]() -> Result<T> {
    if (!window->native) return fail("window `" + window->label + "` is closed");
    return ask(*window->native);
  };
  if (backend_->on_loop_thread()) return run();
  auto promise = std::make_shared<std::promise<Result<T>>>();
  auto answer = promise->get_future();
  if (!backend_->post([promise, run] { promise->set_value(run()); }))
    return fail("the event loop is not running");
  try {
    return answer.get();
  } catch (const std::future_error&) {
    return fail("no answer from the event loop");
  }
}

}  // namespace shell::detail
