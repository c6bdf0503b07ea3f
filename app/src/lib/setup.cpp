#include "lib/setup.hpp"

#include "weburl/url.hpp"

namespace velmoran {

shell::Result<> setup(shell::App& app) {
  // The window is made from a copy of the configuration's first window record.
  const auto& windows = app.config().windows;
  if (windows.empty()) return shell::fail("index out of range: the configuration has no window record 0");
  shell::WindowConfig record = windows.front();

  // The window, with the title-bar script in every top-level document.
  auto builder = app.window_builder(record);
  if (!builder) return std::unexpected(builder.error());
  builder->add_initialization_script(std::string(kTitlebarScript), /*top_frame_only=*/true);
  // Not the engine's error text in a window without controls: our own page, with the title bar.
  builder->fallback_page(std::string(kOfflinePage));
  // Until the page paints, the header's colour, not the engine's white or an unpainted black.
  builder->default_background(kHeaderColour);
  // A page without the header that carries the controls gets the program's own bar instead.
  builder->own_title_bar({std::string(kHeaderSelector), kHeaderColour, kHeaderText});
  auto window = builder->build();
  if (!window) return std::unexpected(window.error());

  // Frameless whatever the record says; a failure leaves the record's state.
  (void)window->set_decorations(false);

  // Then the service origin's root page, loaded anew whatever the record's URL was.
  auto origin = weburl::parse(kServiceOrigin);
  if (!origin) return shell::fail("the service origin does not parse: " + origin.error().message);
  (void)window->webview().navigate(*origin);
  return {};
}

}  // namespace velmoran
