// How the system web view runtime is looked for, from the overrides its platform documents: each
// setting comes from an environment variable, or, when that is not set, from a group policy.
// A runtime folder named by either is used alone; otherwise the installed release channels are
// searched (all four, stable first, unless a channel list or search order says otherwise); extra
// browser arguments are added to the program's own; a profile folder named by either replaces the
// program's. Pure text; the Windows backend reads the
// variables and the policy values and walks the registry in this order. Not for: reading the
// registry or loading the runtime.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace shell::detail {

// One source's values (the environment's or the policies'); unset is nothing.
struct RuntimeOverrides {
  std::optional<std::string>
      browser_executable_folder{};  // WEBVIEW2_BROWSER_EXECUTABLE_FOLDER / BrowserExecutableFolder
  std::optional<std::string> release_channels{};  // WEBVIEW2_RELEASE_CHANNELS / ReleaseChannels: "0,2"
  std::optional<std::string>
      channel_search_kind{};  // WEBVIEW2_CHANNEL_SEARCH_KIND / ChannelSearchKind: "1" reverses
  std::optional<std::string> release_channel_preference{};  // the older name of the search order
  std::optional<std::string> additional_browser_arguments{};
  std::optional<std::string> user_data_folder{};  // WEBVIEW2_USER_DATA_FOLDER / UserDataFolder
};

// Release channels, as the overrides number them.
enum RuntimeChannel : int { kChannelStable = 0, kChannelBeta = 1, kChannelDev = 2, kChannelCanary = 3 };

struct RuntimeSearch {
  std::optional<std::string> fixed_folder{};  // used alone when set
  std::vector<int> channels;                  // in search order
  std::string additional_browser_arguments;   // empty for none
  friend bool operator==(const RuntimeSearch&, const RuntimeSearch&) = default;
};

RuntimeSearch plan_runtime_search(const RuntimeOverrides& environment, const RuntimeOverrides& policy);

// The profile folder the overrides put in place of the program's own (the variable's, else the
// policy's), or nothing.
std::optional<std::string> user_data_folder_override(const RuntimeOverrides& environment,
                                                     const RuntimeOverrides& policy);

}  // namespace shell::detail
