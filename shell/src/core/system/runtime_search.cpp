/*
 * Merges two sources of overrides into one search plan, choosing each setting separately, so a
 * plan may mix environment and policy values. A fixed folder ends the planning early and leaves
 * the channel list empty, but extra browser arguments are kept either way. Otherwise the channels
 * are collected in ascending order and reversed on request.
 */
#include "core/system/runtime_search.hpp"

#include <algorithm>
#include <string_view>

namespace shell::detail {
namespace {

// The environment's value when it is set and not empty, else the policy's, else nothing.
std::optional<std::string> pick(const std::optional<std::string>& environment,
                                const std::optional<std::string>& policy) {
  // An empty variable counts as unset, so it cannot blank out a policy's value.
  if (environment && !environment->empty()) return environment;
  if (policy && !policy->empty()) return policy;
  return std::nullopt;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "0,2": the channels named; an entry that names none counts as stable.
std::vector<int> parse_channels(std::string_view list) {
  std::vector<int> channels;
  for (;;) {
    const std::size_t comma = list.find(',');
    const std::string_view entry = trim(list.substr(0, comma));
    int channel = kChannelStable;
    // Only a single digit from 0 to 3 is taken; anything else, even an empty entry, stays stable,
    // so the result is never empty: "3,,1" ends as 0, 1, 3.
    if (entry.size() == 1 && entry[0] >= '0' && entry[0] <= '3') channel = entry[0] - '0';
    if (std::find(channels.begin(), channels.end(), channel) == channels.end()) channels.push_back(channel);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  // The order written in the list has no effect: "2,0" is searched as 0, 2.
  std::sort(channels.begin(), channels.end());
  return channels;
}

}  // namespace

RuntimeSearch plan_runtime_search(const RuntimeOverrides& environment, const RuntimeOverrides& policy) {
  RuntimeSearch search;
  search.fixed_folder = pick(environment.browser_executable_folder, policy.browser_executable_folder);
  if (auto arguments = pick(environment.additional_browser_arguments, policy.additional_browser_arguments)) {
    search.additional_browser_arguments = *arguments;
  }
  if (search.fixed_folder) return search;
  const auto list = pick(environment.release_channels, policy.release_channels);
  search.channels = list ? parse_channels(*list)
                         : std::vector<int>{kChannelStable, kChannelBeta, kChannelDev, kChannelCanary};
  auto order = pick(environment.channel_search_kind, policy.channel_search_kind);
  // The older setting is read only when neither source gives a search kind, so a policy's search
  // kind wins over the environment's older preference.
  if (!order) order = pick(environment.release_channel_preference, policy.release_channel_preference);
  if (order && trim(*order) == "1") std::reverse(search.channels.begin(), search.channels.end());
  return search;
}

std::optional<std::string> user_data_folder_override(const RuntimeOverrides& environment,
                                                     const RuntimeOverrides& policy) {
  return pick(environment.user_data_folder, policy.user_data_folder);
}

}  // namespace shell::detail
