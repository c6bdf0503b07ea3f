// The one interface between the shell core and a desktop backend (GTK, Win32, fake). Everything
// here is called on the event-loop thread, except Backend::post and Backend::on_loop_thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/policy/app_badge.hpp"
#include "shell/app.hpp"
#include "shell/context.hpp"
#include "shell/error.hpp"
#include "shell/window_config.hpp"
#include "weburl/url.hpp"

namespace shell::platform {

// A page call as the backend received it from the engine: the transport's message text, unread
// (the core reads it, see core/runtime/page_message.hpp), and the caller's URL as the engine reports it:
// the document committed in the calling frame, never anything the message says.
struct PageCall {
  std::string text;
  std::string caller_url;
  std::function<void(bool ok, std::string body)> reply;  // may be called from any thread; never, for a dropped call
};

// What a native window reports back to the core.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void close_requested() = 0;  // the user asked to close the window
  virtual void page_call(PageCall call) = 0;
  // A new top-level document has committed: what belonged to the previous one (event listeners)
  // is forgotten.
  virtual void document_committed() = 0;
};

// What a window can tell about itself, read at once on the loop thread.
struct WindowSnapshot {
  double scale_factor = 1.0;
  int inner_x = 0, inner_y = 0, outer_x = 0, outer_y = 0;          // physical pixels
  unsigned inner_width = 0, inner_height = 0, outer_width = 0, outer_height = 0;
  std::string title;
  bool maximized = false, minimized = false, fullscreen = false, focused = false, decorated = true,
       resizable = true, visible = true, enabled = true, maximizable = true, minimizable = true, closable = true,
       always_on_top = false;
  std::optional<Theme> theme;
};

struct MonitorInfo {
  std::string name;
  int x = 0, y = 0;  // physical pixels
  unsigned width = 0, height = 0;
  double scale_factor = 1.0;
};

struct Monitors {
  std::vector<MonitorInfo> all;
  std::optional<std::size_t> primary;  // index into all
  std::optional<std::size_t> current;  // the monitor the window is on
};

struct WindowSpec {
  WindowConfig config;
  std::vector<InitScript> init_scripts;  // in the order they are to run
  const Context* context = nullptr;
  std::string call_key;  // this run's call key, for a transport that holds it outside the page
  std::string fallback_page;  // HTML shown when a top-level load of the window's own origin fails
  // The program's own title bar for pages without the header (core/policy/title_bar_policy.hpp);
  // none: the page alone carries the window's controls.
  std::optional<OwnTitleBar> title_bar;
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;  // destroys the native window
  virtual Result<> minimize() = 0;
  virtual Result<> maximize() = 0;
  virtual Result<> unmaximize() = 0;
  virtual Result<bool> is_maximized() = 0;
  virtual Result<> start_dragging() = 0;
  virtual Result<> set_decorations(bool decorations) = 0;
  virtual Result<> navigate(const weburl::Url& url) = 0;
  virtual Result<WindowSnapshot> snapshot() = 0;
  virtual Result<Monitors> monitors() = 0;
  virtual Result<std::pair<double, double>> cursor_position() = 0;  // physical pixels, screen coordinates
  virtual Result<> toggle_devtools() = 0;
  // Hands a JSON message (an event) to the page's bridge; the page parses it, it is never run.
  virtual Result<> post_message(std::string json) = 0;
  // The badge the window's own top document set through the Badging API (core/policy/app_badge.hpp):
  // shown with the title's count, as the backend shows that. A backend without badges refuses.
  virtual Result<> set_app_badge(const detail::AppBadge&) { return fail("this platform shows no badge"); }
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Prepares the platform. An error means the application cannot be built.
  virtual Result<> init(const Context& context) = 0;
  [[nodiscard]] virtual bool on_loop_thread() const = 0;
  // Queues a task for the loop. False when the loop is gone; tasks still queued when the loop
  // ends are destroyed without running.
  virtual bool post(std::function<void()> task) = 0;
  virtual Result<std::unique_ptr<NativeWindow>> create_window(const WindowSpec& spec, WindowEvents& events) = 0;
  // Runs the loop on the calling thread: calls on_ready once, then serves until quit().
  virtual void run_loop(const std::function<void()>& on_ready) = 0;
  virtual void quit() = 0;
  // The bridge's transport: a JavaScript function expression that takes the message text and
  // returns a promise of the reply (resolving with its JSON value, rejecting with the error text).
  [[nodiscard]] virtual std::string_view page_transport() const = 0;
};

// Defined by the backend that CMake selects.
std::unique_ptr<Backend> make_backend();

}  // namespace shell::platform
