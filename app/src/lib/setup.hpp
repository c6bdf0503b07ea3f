// The setup hook: creates the main window from window record 0 and points it at the service.
#pragma once

#include <string_view>

#include "shell/app.hpp"

namespace velmoran {

// The service origin: scheme and host only (no path, no trailing "/").
extern const std::string_view kServiceOrigin;
// The title-bar script, injected into every top-level document of the main window.
extern const std::string_view kTitlebarScript;
// The program's own page for a chat service that cannot be reached (offline.html).
extern const std::string_view kOfflinePage;
// The header's colour (palette.css, --vm-header): what the window shows before the page paints.
inline constexpr shell::Rgba kHeaderColour{0x0f, 0x1d, 0x17, 255};
// The header's text (palette.css, --vm-text): the program's own title bar is drawn in these two.
inline constexpr shell::Rgba kHeaderText{0xe3, 0xeb, 0xe4, 255};
// The web client's header, which the title-bar script makes the window's title bar.
inline constexpr std::string_view kHeaderSelector = "header[role=\"banner\"]";

shell::Result<> setup(shell::App& app);

}  // namespace velmoran
