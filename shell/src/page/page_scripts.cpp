#include "shell/page_scripts.hpp"

#include <string_view>

namespace shell::page {
extern const std::string_view kPageLibrary;
extern const std::string_view kLogFacade;
}  // namespace shell::page

namespace shell {

std::vector<std::string> global_page_scripts() {
  return {std::string(page::kPageLibrary), std::string(page::kLogFacade)};
}

}  // namespace shell
