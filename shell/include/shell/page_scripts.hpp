// shell/page_scripts.hpp: the shell's published page code that an application puts into its
// context as the global page scripts: the page library (window.__SHELL__ with core.invoke) and the
// logging facade (window.__SHELL__.log). The shell injects them into every page when the
// configuration's global page API switch is on.
#pragma once

#include <string>
#include <vector>

namespace shell {

std::vector<std::string> global_page_scripts();

}  // namespace shell
