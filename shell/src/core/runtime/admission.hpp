// Admission of one page call under the access policy: classification of the caller, grant lookup
// under the policy's lock, and the decision. The call key is checked before this, by the caller.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/access.hpp"

namespace shell::detail {

// The host of the shell's own local origin (served under http and https), and the name of the
// custom protocol that serves the embedded files.
inline constexpr std::string_view kLocalProtocol = "shell";
inline constexpr std::string_view kLocalHost = "shell.localhost";

// The command by which the page bridge fetches data queued for it on a channel.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__shell__|fetch_channel";

// Local: exactly an origin the shell serves its embedded files at, for a registered custom
// protocol: "<protocol>://localhost" or "https://<protocol>.localhost", without a port. Remote
// otherwise (another port, host or scheme of the same names included); a URL that does not parse
// is a remote caller no pattern accepts.
CallerOrigin classify_caller(std::string_view caller_url, const std::vector<std::string>& custom_protocols);

struct CallerLabels {
  std::string window;
  std::string webview;
  std::string home_origin;  // the origin of the window's own remote page, if it has one
};

// Admits the call (with the grants that matched, possibly none) or refuses it with the text for
// the page. `read_labels` runs while the policy's lock is held (lock order: policy, then the web
// view's link to its window).
Result<std::vector<CommandGrant>> admit(const AccessPolicy* policy, std::mutex& policy_lock,
                                        std::string_view command, std::string_view caller_url,
                                        const std::vector<std::string>& custom_protocols,
                                        const std::function<CallerLabels()>& read_labels);

}  // namespace shell::detail
