// The shell's own page support: the bridge's internal object and drag regions.
#pragma once

#include <string>
#include <string_view>

namespace shell::page {

// The bridge script with this run's call key and the backend's transport (a JavaScript function
// expression taking the message text and returning a promise of the reply) filled in.
std::string bridge_script(std::string_view call_key, std::string_view transport);
std::string_view drag_region_script();
// navigator.setAppBadge and clearAppBadge through the bridge (after the bridge, top frame only).
std::string_view app_badge_script();
// Where the system itself moves the window from the page's drag regions (the engine takes them as
// the window's caption), this goes before every other page script and says so: the shell's drag
// regions, and a title-bar script that reads it, stand down, so that no press is handled twice.
std::string_view system_drag_regions_script();

}  // namespace shell::page
