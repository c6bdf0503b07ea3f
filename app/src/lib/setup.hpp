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

shell::Result<> setup(shell::App& app);

}  // namespace velmoran
