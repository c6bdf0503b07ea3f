// shell/app.hpp: the application object a setup hook receives, and building windows.
//
// For: reading the configuration and building windows from window records. Windows are built on
// the event-loop thread (a call from another thread waits for the loop to build it).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/config.hpp"
#include "shell/window.hpp"

namespace shell {

namespace detail {
class Runtime;
}

struct InitScript {
  std::string source;
  bool top_frame_only = true;
};

// The program's own thin title bar, drawn above the page while the window's top document (of the
// window's own origins) has no element matching `header_selector` once it has loaded: the page's
// header carries the window controls when it has one, this bar when it has none. `background` and
// `text` are its colours (the header's palette).
struct OwnTitleBar {
  std::string header_selector;
  Rgba background;
  Rgba text;
};

class WindowBuilder {
 public:
  WindowBuilder(detail::Runtime& runtime, WindowConfig config)
      : runtime_(&runtime), config_(std::move(config)) {}

  // Adds a script that runs in every document the web view loads, before the page's own scripts.
  WindowBuilder& add_initialization_script(std::string source, bool top_frame_only);
  // A page of the program's own (HTML text) that the window shows at the shell's local origin when
  // a top-level load of its own origin fails, instead of the engine's error text. It finds the
  // address that failed and why in its query: `url`, and `reason` (one of "resolve", "refused",
  // "timeout", "tls", "network"). Linux only for now; elsewhere the engine's page shows.
  WindowBuilder& fallback_page(std::string html);
  // The colour the window and its web view show where the page has not painted yet (at the start,
  // and along an edge while the window grows), when the record gives no `backgroundColor`; the
  // record's own colour wins. Opaque or fully transparent only: any other alpha counts as opaque.
  WindowBuilder& default_background(Rgba colour);
  // Gives the window the program's own title bar for pages without the header (see OwnTitleBar).
  WindowBuilder& own_title_bar(OwnTitleBar bar);
  // Builds the window with its web view; fails when the label is in use or the platform refuses.
  Result<Window> build();

  [[nodiscard]] const WindowConfig& config() const { return config_; }

 private:
  detail::Runtime* runtime_;
  WindowConfig config_;
  std::vector<InitScript> scripts_;
  std::string fallback_page_;
  std::optional<OwnTitleBar> title_bar_;
};

class App {
 public:
  explicit App(detail::Runtime& runtime) : runtime_(&runtime) {}

  [[nodiscard]] const Config& config() const;
  [[nodiscard]] Result<WindowBuilder> window_builder(const WindowConfig& record) const;
  [[nodiscard]] std::vector<Window> windows() const;

 private:
  detail::Runtime* runtime_;
};

}  // namespace shell
