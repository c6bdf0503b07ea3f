#include "core/runtime/admission.hpp"

#include "core/policy/app_badge.hpp"

namespace shell::detail {

CallerOrigin classify_caller(std::string_view caller_url, const std::vector<std::string>& custom_protocols) {
  auto url = weburl::parse(caller_url);
  if (!url) return *weburl::parse("about:blank");
  // Local means exactly the origins the shell serves its own files at: "<protocol>://localhost"
  // and "https://<protocol>.localhost", both without a port. Another port, host or scheme of the
  // same names is any other origin.
  if (url->port().empty()) {
    const std::string& scheme = url->scheme();
    const std::string& host = url->hostname();
    for (const std::string& protocol : custom_protocols) {
      if (scheme == protocol && host == "localhost") return LocalOrigin{};
      if (scheme == "https" && host == protocol + ".localhost") return LocalOrigin{};
    }
  }
  return std::move(*url);
}

Result<std::vector<CommandGrant>> admit(const AccessPolicy* policy, std::mutex& policy_lock,
                                        std::string_view command, std::string_view caller_url,
                                        const std::vector<std::string>& custom_protocols,
                                        const std::function<CallerLabels()>& read_labels) {
  // The caller's key has already been checked; what is left is who the caller is.
  const CallerOrigin origin = classify_caller(caller_url, custom_protocols);
  const bool local = std::holds_alternative<LocalOrigin>(origin);

  // The grants that match the command for this caller, and whether the program declared its own
  // commands, both read under the policy's lock.
  std::optional<std::vector<CommandGrant>> grants;
  bool has_app_permissions = false;
  std::string home_origin;
  {
    std::lock_guard lock(policy_lock);
    const CallerLabels labels = read_labels();
    home_origin = labels.home_origin;
    if (policy != nullptr) {
      grants = policy->lookup_grants(command, labels.window, labels.webview, origin);
      has_app_permissions = policy->has_app_permissions();
    }
  }

  // The badge is the window's own: its top document of the local origin or of the window's own
  // remote page may set it, whatever the grants say; no other document may.
  if (command == kAppBadgeCommand) {
    const auto* remote = std::get_if<weburl::Url>(&origin);
    if (local || (remote != nullptr && !home_origin.empty() && remote->origin() == home_origin)) {
      return std::vector<CommandGrant>{};
    }
    return fail("Command " + std::string(command) + " not allowed by ACL");
  }

  // The bridge's own channel fetch is always admitted; an application command from a local caller
  // is admitted when the program declares no permissions of its own; anything else needs a grant.
  if (command == kChannelFetchCommand) return std::vector<CommandGrant>{};
  if (!command.starts_with("plugin:") && local && policy != nullptr && !has_app_permissions) {
    return std::vector<CommandGrant>{};
  }
  if (grants) return std::move(*grants);
  return fail("Command " + std::string(command) + " not allowed by ACL");
}

}  // namespace shell::detail
