#include "lib/commands.hpp"

#include <string_view>

namespace velmoran {
namespace {

using Body = void (*)(const shell::Window& window);

// Window operations are fire-and-forget: their results are discarded.
void close_window(const shell::Window& window) { (void)window.close(); }

void minimize_window(const shell::Window& window) { (void)window.minimize(); }

void start_drag_window(const shell::Window& window) { (void)window.start_dragging(); }

void toggle_maximize_window(const shell::Window& window) {
  // A query that fails counts as "not maximised".
  auto maximized = window.is_maximized();
  if (maximized && *maximized) {
    (void)window.unmaximize();
  } else {
    (void)window.maximize();
  }
}

// The four names differ in length: the length picks the one candidate, one comparison decides.
Body find_command(std::string_view name) {
  switch (name.size()) {
    case 12:
      return name == "close_window" ? &close_window : nullptr;
    case 15:
      return name == "minimize_window" ? &minimize_window : nullptr;
    case 17:
      return name == "start_drag_window" ? &start_drag_window : nullptr;
    case 22:
      return name == "toggle_maximize_window" ? &toggle_maximize_window : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

bool handle_command(shell::Invoke& invoke) {
  Body body = find_command(invoke.command());
  if (body == nullptr) return false;
  // The window parameter is the calling window, never anything from the payload.
  auto window = invoke.window();
  if (!window) {
    invoke.reply().reject(window.error().message);
    return true;
  }
  body(*window);
  invoke.reply().resolve("null");
  return true;
}

}  // namespace velmoran
