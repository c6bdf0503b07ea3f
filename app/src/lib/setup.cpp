#include "lib/setup.hpp"

#include "weburl/url.hpp"

namespace velmoran {

shell::Result<> setup(shell::App& app) {
  // 1-2. Our own copy of the first window record.
  const auto& windows = app.config().windows;
  if (windows.empty()) return shell::fail("index out of range: the configuration has no window record 0");
  shell::WindowConfig record = windows.front();

  // 3-5. Build the window with the title-bar script in every top-level document.
  auto builder = app.window_builder(record);
  if (!builder) return std::unexpected(builder.error());
  builder->add_initialization_script(std::string(kTitlebarScript), /*top_frame_only=*/true);
  // Not the engine's error text in a window without controls: our own page, with the title bar.
  builder->fallback_page(std::string(kOfflinePage));
  auto window = builder->build();
  if (!window) return std::unexpected(window.error());

  // 6. Frameless whatever the record says; a failure leaves the record's state.
  (void)window->set_decorations(false);

  // 7-8. Load the service origin's root page anew.
  auto origin = weburl::parse(kServiceOrigin);
  if (!origin) return shell::fail("the service origin does not parse: " + origin.error().message);
  (void)window->webview().navigate(*origin);
  return {};
}

}  // namespace velmoran
