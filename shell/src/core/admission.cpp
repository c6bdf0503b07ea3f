#include "core/admission.hpp"

namespace shell::detail {

Result<> admit(const Context& context, const WebViewState& /*webview*/, std::string_view /*caller_url*/,
               std::string_view command) {
  // Deny by default: without an access policy no page reaches a command. Grant lookup comes with
  // the policy itself.
  if (!context.access_policy) return fail("Command " + std::string(command) + " not allowed by ACL");
  return fail("Command " + std::string(command) + " not allowed by ACL");
}

}  // namespace shell::detail
