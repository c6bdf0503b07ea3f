// The shell's own page support: the bridge's internal object and drag regions.
#pragma once

#include <string>
#include <string_view>

namespace shell::page {

// The bridge script with this run's call key and the backend's transport (a JavaScript function
// expression taking the message text and returning a promise of the reply) filled in.
std::string bridge_script(std::string_view call_key, std::string_view transport);
std::string_view drag_region_script();

}  // namespace shell::page
