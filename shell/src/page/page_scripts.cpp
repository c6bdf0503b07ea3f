#include "shell/page_scripts.hpp"

#include <string_view>

#include "page/page_support.hpp"

namespace shell::page {
extern const std::string_view kPageLibrary;
extern const std::string_view kLogFacade;
extern const std::string_view kBridge;
extern const std::string_view kDragRegion;
extern const std::string_view kAppBadge;
extern const std::string_view kSystemDragRegions;

namespace {
void replace_once(std::string& text, std::string_view placeholder, std::string_view value) {
  if (auto at = text.find(placeholder); at != std::string::npos) text.replace(at, placeholder.size(), value);
}
}  // namespace

std::string bridge_script(std::string_view call_key, std::string_view transport) {
  // The transport goes in first: a transport that holds the key in the page has the placeholder.
  std::string script(kBridge);
  replace_once(script, "__SHELL_TRANSPORT__", transport);
  replace_once(script, "__SHELL_CALL_KEY__", call_key);  // hex digits only: safe inside the quotes
  return script;
}

std::string_view drag_region_script() { return kDragRegion; }

std::string_view app_badge_script() { return kAppBadge;
}

std::string_view system_drag_regions_script() { return kSystemDragRegions; }

}  // namespace shell::page

namespace shell {

std::vector<std::string> global_page_scripts() {
  return {std::string(page::kPageLibrary), std::string(page::kLogFacade)};
}

}  // namespace shell
