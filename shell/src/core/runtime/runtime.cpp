#include "core/runtime/runtime.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "core/runtime/admission.hpp"
#include "core/runtime/builtin_groups.hpp"
#include "core/log/page_log.hpp"
#include "core/log/start_timeline.hpp"
#include "page/page_support.hpp"
#include "shell/log.hpp"

namespace shell::detail {
namespace {

// 16 bytes from the system's random source, as hex.
std::string draw_call_key() {
  std::random_device source;
  std::string key;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 4; ++i) {
    auto word = static_cast<std::uint32_t>(source());
    for (int b = 0; b < 4; ++b) {
      auto byte = static_cast<unsigned>((word >> (8 * b)) & 0xFF);
      key.push_back(kHex[byte >> 4]);
      key.push_back(kHex[byte & 0xF]);
    }
  }
  return key;
}

// Whether two addresses are of one origin; opaque origins never are, except that every page of a
// custom scheme's local host is one.
bool same_document_origin(std::string_view a, std::string_view b) {
  auto first = weburl::parse(a);
  auto second = weburl::parse(b);
  if (!first || !second) return false;
  const std::string origin = first->origin();
  if (origin == "null") {
    return first->scheme() == second->scheme() && first->hostname() == second->hostname() &&
           !first->hostname().empty();
  }
  return origin == second->origin();
}

template <class T>
Result<T> wait_for(std::future<Result<T>> answer) {
  try {
    return answer.get();
  } catch (const std::future_error&) {
    return fail("no answer from the event loop");
  }
}

}  // namespace

void WindowState::close_requested() {
  runtime->handle_close_request(shared_from_this());
}

void WindowState::page_call(platform::PageCall call) {
  runtime->page_call(webview, std::move(call));
}

void WindowState::document_committed() {
  runtime->forget_listeners(webview);
}

Runtime::Runtime(Builder builder, Context context, std::unique_ptr<platform::Backend> backend)
    : builder_(builder),
      context_(std::move(context)),
      backend_(std::move(backend)),
      call_key_(draw_call_key()),
      custom_protocols_{std::string(kLocalProtocol)} {}

Runtime::~Runtime() {
  // Native windows go before the backend that made them.
  std::map<std::string, std::shared_ptr<WindowState>, std::less<>> windows;
  {
    std::lock_guard lock(windows_mutex_);
    windows.swap(windows_);
  }
  for (auto& [label, window] : windows) window->native.reset();
}

RunOutcome Runtime::run() {
  detail::start_mark("shell runs");
  if (auto ready = backend_->init(context_); !ready) return BuildFailed{ready.error()};
  backend_->run_loop([this] {
    // The configured windows marked for creation, in order, then the setup hook.
    for (const WindowConfig& record : context_.config.windows) {
      if (!record.create) continue;
      if (auto window = build_window(record, {}); !window) {
        fatal("creating window `" + record.label + "` failed: " + window.error().message);
        return;
      }
    }
    App app(*this);
    if (auto setup = builder_.hook()(app); !setup) fatal("the setup hook failed: " + setup.error().message);
    detail::start_mark("setup done");
  });
  flush_page_log(true);  // what a last burst left out is counted still
  if (fatal_) return FatalError{*fatal_};
  return ExitCode{0};
}

void Runtime::fatal(std::string message) {
  if (!fatal_) fatal_ = std::move(message);
  backend_->quit();
}

Result<Window> Runtime::build_window(WindowConfig config, std::vector<InitScript> scripts,
                                     std::string fallback_page, std::optional<OwnTitleBar> title_bar) {
  if (backend_->on_loop_thread()) {
    return build_window_on_loop(std::move(config), std::move(scripts), std::move(fallback_page),
                                std::move(title_bar));
  }
  auto promise = std::make_shared<std::promise<Result<Window>>>();
  auto answer = promise->get_future();
  bool posted =
      backend_->post([this, promise, config = std::move(config), scripts = std::move(scripts),
                      fallback_page = std::move(fallback_page), title_bar = std::move(title_bar)]() mutable {
        promise->set_value(build_window_on_loop(std::move(config), std::move(scripts),
                                                std::move(fallback_page), std::move(title_bar)));
      });
  if (!posted) return fail("the event loop is not running");
  return wait_for(std::move(answer));
}

Result<Window> Runtime::build_window_on_loop(WindowConfig config, std::vector<InitScript> scripts,
                                             std::string fallback_page,
                                             std::optional<OwnTitleBar> title_bar) {
  {
    std::lock_guard lock(windows_mutex_);
    if (windows_.contains(config.label))
      return fail("a window with label `" + config.label + "` already exists");
  }
  auto window = std::make_shared<WindowState>();
  window->label = config.label;
  window->runtime = this;
  window->webview = std::make_shared<WebViewState>();
  window->webview->label = config.label;
  window->webview->runtime = this;
  window->webview->window = window;
  if (config.url.kind == WindowUrl::Kind::external) {
    if (auto home = weburl::parse(config.url.text)) window->webview->home_origin = home->origin();
  }

  platform::WindowSpec spec;
  spec.context = &context_;
  spec.call_key = call_key_;
  spec.fallback_page = std::move(fallback_page);
  spec.title_bar = std::move(title_bar);
  // The shell's own page support first, then the global page scripts, then the application's.
  spec.init_scripts.push_back({page::bridge_script(call_key_, backend_->page_transport()), true});
  spec.init_scripts.push_back({std::string(page::drag_region_script()), true});
  spec.init_scripts.push_back({std::string(page::app_badge_script()), true});
  if (context_.config.app.global_page_api) {
    for (const auto& script : context_.global_scripts) spec.init_scripts.push_back({script, true});
  }
  for (auto& script : scripts) spec.init_scripts.push_back(std::move(script));
  spec.config = std::move(config);

  auto native = backend_->create_window(spec, *window);
  if (!native) return std::unexpected(native.error());
  window->native = std::move(*native);
  {
    std::lock_guard lock(windows_mutex_);
    windows_.emplace(window->label, window);
  }
  return Window(window);
}

std::vector<Window> Runtime::windows() {
  std::lock_guard lock(windows_mutex_);
  std::vector<Window> out;
  for (const auto& [label, window] : windows_) out.emplace_back(window);
  return out;
}

Result<> Runtime::on_window(const std::shared_ptr<WindowState>& window,
                            std::function<Result<>(platform::NativeWindow&)> op) {
  if (backend_->on_loop_thread()) {
    if (!window->native) return fail("window `" + window->label + "` is closed");
    return op(*window->native);
  }
  bool posted = backend_->post([window, op = std::move(op)] {
    if (window->native) (void)op(*window->native);
  });
  if (!posted) return fail("the event loop is not running");
  return {};
}

Result<bool> Runtime::query_maximized(const std::shared_ptr<WindowState>& window) {
  return query<bool>(window, [](platform::NativeWindow& native) { return native.is_maximized(); });
}

std::shared_ptr<WindowState> Runtime::find_window(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

Result<> Runtime::listen(const std::string& event, const std::shared_ptr<WebViewState>& webview,
                         std::uint64_t id) {
  if (event.size() > kMaxEventNameBytes) {
    return fail("the event name is longer than " + std::to_string(kMaxEventNameBytes) + " bytes");
  }
  std::lock_guard lock(events_mutex_);
  const auto of_this_page = std::count_if(listeners_.begin(), listeners_.end(),
                                          [&](const Listener& l) { return l.webview.lock() == webview; });
  if (static_cast<std::size_t>(of_this_page) >= kMaxListeners) {
    return fail("this page already has " + std::to_string(kMaxListeners) + " event listeners");
  }
  listeners_.push_back({event, webview, id});
  return {};
}

void Runtime::unlisten(const std::string& event, const std::shared_ptr<WebViewState>& webview,
                       std::uint64_t id) {
  std::lock_guard lock(events_mutex_);
  std::erase_if(listeners_, [&](const Listener& l) {
    return l.id == id && l.event == event && l.webview.lock() == webview;
  });
}

void Runtime::forget_listeners(const std::shared_ptr<WebViewState>& webview) {
  std::lock_guard lock(events_mutex_);
  std::erase_if(listeners_, [&](const Listener& l) {
    auto owner = l.webview.lock();
    return !owner || owner == webview;
  });
}

Result<> Runtime::emit(const std::string& event, const std::string& payload_json,
                       std::optional<std::string_view> target) {
  std::vector<std::pair<std::shared_ptr<WebViewState>, std::uint64_t>> receivers;
  {
    std::lock_guard lock(events_mutex_);
    std::erase_if(listeners_, [](const Listener& l) { return l.webview.expired(); });
    for (const Listener& l : listeners_) {
      auto webview = l.webview.lock();
      if (l.event == event && (!target || webview->label == *target)) receivers.emplace_back(webview, l.id);
    }
  }
  // Each listener gets its own copy of the payload: what one emit costs a document is bounded before
  // anything is sent.
  std::map<WebViewState*, std::size_t> per_document;
  for (const auto& [webview, id] : receivers) {
    const std::size_t count = ++per_document[webview.get()];
    if (count * payload_json.size() > kMaxEmitBytesPerDocument) {
      return fail("the event's payload times its listeners in one page is more than 16 MiB");
    }
  }
  for (const auto& [webview, id] : receivers) {
    std::shared_ptr<WindowState> window;
    {
      std::lock_guard lock(webview->link_mutex);
      window = webview->window.lock();
    }
    if (!window) continue;
    // Data, not script: the page's bridge parses this message.
    std::string message = "{\"event\":" + nlohmann::json(event).dump() + ",\"id\":" + std::to_string(id) +
                          ",\"payload\":" + payload_json + "}";
    (void)on_window(window,
                    [message](platform::NativeWindow& native) { return native.post_message(message); });
  }
  return {};
}

Result<> Runtime::request_close(const std::shared_ptr<WindowState>& window) {
  // Always posted, also on the loop thread: the caller finishes (and replies) before the close.
  if (!backend_->post([this, window] { handle_close_request(window); })) {
    return fail("the event loop is not running");
  }
  return {};
}

void Runtime::handle_close_request(const std::shared_ptr<WindowState>& window) {
  // No close handler can refuse: the window is destroyed.
  if (window->native) destroy_window(window);
}

void Runtime::destroy_window(const std::shared_ptr<WindowState>& window) {
  window->native.reset();
  {
    std::lock_guard lock(window->webview->link_mutex);
    window->webview->window.reset();
  }
  bool last = false;
  {
    std::lock_guard lock(windows_mutex_);
    windows_.erase(window->label);
    last = windows_.empty();
  }
  // The last window is gone: an exit request without a code, which nothing refuses.
  if (last) backend_->quit();
}

void Runtime::page_call(const std::shared_ptr<WebViewState>& webview, platform::PageCall call) {
  // The message is read first: the key, then the limits. A call without this run's key is dropped
  //    unanswered, with a bounded log line; the key itself is never written out.
  Intake intake = read_page_message(call.text, call_key_);
  call.text = std::string();  // the message may be large; what is needed has been read out of it
  if (intake.kind == Intake::Kind::drop) {
    page_log("shell: dropped a page call to `" + escape_for_log(intake.message.command) +
             "` that did not carry the valid call key");
    return;
  }
  if (intake.kind == Intake::Kind::reject) {
    call.reply(false, std::move(intake.reason));
    return;
  }
  // Where the transport names its document, it must be the one the engine says is calling: a
  // document that is being replaced is never judged by its successor's address.
  if (intake.message.url && !same_document_origin(*intake.message.url, call.caller_url)) {
    call.reply(false, "the calling document is not the page the window shows");
    return;
  }
  Invoke invoke(std::move(intake.message.command), std::move(intake.message.payload), WebView(webview),
                Reply(std::move(call.reply)));
  // Admission by the access policy: who the caller is, and whether a grant covers the command.
  auto admitted = admit(context_.access_policy.get(), policy_mutex_, invoke.command(), call.caller_url,
                        custom_protocols_, [&webview] {
                          std::lock_guard lock(webview->link_mutex);
                          auto window = webview->window.lock();
                          return CallerLabels{window ? window->label : std::string(), webview->label,
                                              webview->home_origin};
                        });
  if (!admitted) {
    invoke.reply().reject(std::move(admitted.error().message));
    return;
  }
  invoke.set_grants(std::move(*admitted));
  // An admitted call goes to its built-in group or to the program's command handler.
  dispatch(invoke);
}

void Runtime::dispatch(Invoke& invoke) {
  // Whatever a handler throws ends that call, never the program: the page hears only that the
  // command failed (a call already answered stays as it was).
  try {
    dispatch_unguarded(invoke);
  } catch (const std::exception& error) {
    page_log("shell: the command `" + escape_for_log(invoke.command()) +
             "` failed: " + escape_for_log(error.what()));
    invoke.reply().reject("the command failed");
  } catch (...) {
    page_log("shell: the command `" + escape_for_log(invoke.command()) + "` failed");
    invoke.reply().reject("the command failed");
  }
}

void Runtime::dispatch_unguarded(Invoke& invoke) {
  const std::string_view name = invoke.command();
  constexpr std::string_view kPrefix = "plugin:";
  if (name.starts_with(kPrefix)) {
    std::string_view rest = name.substr(kPrefix.size());
    std::size_t bar = rest.find('|');
    std::string_view group = rest.substr(0, bar);
    std::string_view command;
    if (bar != std::string_view::npos) {
      command = rest.substr(bar + 1);
      command = command.substr(0, command.find('|'));
    }
    if (!dispatch_builtin(*this, group, command, invoke)) {
      invoke.reply().reject("Command " + std::string(command) + " not found");
    }
    return;
  }
  if (!builder_.handler()(invoke)) invoke.reply().reject("Command " + std::string(name) + " not found");
}

}  // namespace shell::detail
