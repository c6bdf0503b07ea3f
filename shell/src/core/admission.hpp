// Admission of one page call under the access policy.
#pragma once

#include <string_view>

#include "core/runtime.hpp"

namespace shell::detail {

// Admits the call (success) or refuses it with the text for the page.
Result<> admit(const Context& context, const WebViewState& webview, std::string_view caller_url,
               std::string_view command);

}  // namespace shell::detail
