/*
 * Runs a whole shell on the fake backend for a test: the constructor builds the runtime, starts
 * its loop on a new thread and blocks until the setup hook has run. Two promises link the threads,
 * one for readiness and one for the result of run(). The destructor ends the loop and joins the
 * thread before it frees the runtime.
 */
#include "platform/fake/fake_shell.hpp"

#include <mutex>
#include <nlohmann/json.hpp>

namespace shell::fake {
namespace {

// The hook the harness wraps around the test's own: it signals readiness after the test's hook.
thread_local SetupHook t_inner_hook = nullptr;
// Set on the loop thread before run(), because the hook receives only the App; being thread-local,
// they keep several shells apart.
thread_local std::promise<void>* t_ready = nullptr;

Result<> harness_hook(App& app) {
  Result<> result;
  if (t_inner_hook != nullptr) result = t_inner_hook(app);
  if (t_ready != nullptr) t_ready->set_value();
  // Null marks readiness as signalled: the loop thread checks it after run(), and a second
  // set_value on the same promise would throw.
  t_ready = nullptr;
  return result;
}

}  // namespace

std::string page_message(std::string_view command, std::string_view payload, std::string_view key,
                         std::optional<std::string_view> url) {
  // The payload goes in as a string, not as nested JSON: command "ping", payload "{}" and key "ab"
  // give {"cmd":"ping","key":"ab","payload":"{}"}.
  nlohmann::json message{{"cmd", command}, {"key", key}, {"payload", payload}};
  if (url) message["url"] = *url;
  return message.dump();
}

FakeShell::FakeShell(Context context, CommandHandler handler, SetupHook hook) {
  Recorder::get().reset();
  Builder builder;
  if (handler != nullptr) builder.command_handler(handler);
  builder.setup_hook(&harness_hook);
  runtime_ = std::make_unique<detail::Runtime>(builder, std::move(context), platform::make_backend());
  // Shared, so that wait_for_exit can fetch the outcome repeatedly and the destructor can still
  // test it.
  finished_ = outcome_.get_future().share();
  auto ready = ready_.get_future();
  loop_ = std::thread([this, hook] {
    t_inner_hook = hook;
    t_ready = &ready_;
    auto outcome = runtime_->run();
    if (t_ready != nullptr) t_ready->set_value();  // the loop ended before the hook ran
    outcome_.set_value(std::move(outcome));
  });
  ready.wait();
}

FakeShell::~FakeShell() {
  if (finished_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) runtime_->backend().quit();
  loop_.join();
  runtime_.reset();
}

Result<Window> FakeShell::build_window(WindowConfig config) { return runtime_->build_window(std::move(config), {}); }

void FakeShell::on_loop(const std::function<void()>& task) {
  std::promise<void> done;
  auto finished = done.get_future();
  if (!runtime_->backend().post([&] {
        task();
        done.set_value();
      })) {
    return;
  }
  finished.wait();
}

Answer FakeShell::dispatch(const WebView& webview, std::string command, std::string payload, bool on_loop_thread) {
  // Held by shared pointers, as a reply kept by a handler may arrive after this function has
  // returned its copy.
  auto answer = std::make_shared<Answer>();
  auto mutex = std::make_shared<std::mutex>();
  Reply reply([answer, mutex](bool ok, std::string body) {
    std::lock_guard lock(*mutex);
    answer->settled = true;
    answer->ok = ok;
    answer->body = std::move(body);
  });
  Invoke invoke(std::move(command), std::move(payload), webview, reply);
  if (on_loop_thread) {
    on_loop([&] { runtime_->dispatch(invoke); });
  } else {
    runtime_->dispatch(invoke);
  }
  std::lock_guard lock(*mutex);
  return *answer;
}

std::optional<detail::RunOutcome> FakeShell::wait_for_exit(std::chrono::milliseconds timeout) {
  if (finished_.wait_for(timeout) != std::future_status::ready) return std::nullopt;
  return finished_.get();
}

}  // namespace shell::fake
