/*
 * Checks how environment variables and policy values combine into a plan for finding the browser
 * runtime: a fixed folder or an ordered list of channels, plus extra browser arguments. Each row
 * hands plan_runtime_search both sets of overrides and compares the three parts of the result. The
 * profile folder has a function and a test of its own.
 */
#include "core/system/runtime_search.hpp"

#include <gtest/gtest.h>

namespace shell::detail {
namespace {

// Overrides left out of a row's designated initialisers stay unset, so each row names just what it
// is about.
struct Case {
  const char* what;
  RuntimeOverrides environment;
  RuntimeOverrides policy;
  RuntimeSearch expected;
};

TEST(RuntimeSearch, VariablesThenPoliciesInTheDocumentedOrder) {
  const std::vector<int> all{0, 1, 2, 3};
  const std::vector<int> reversed{3, 2, 1, 0};
  // A fixed folder leaves the channel list empty, even when channels were asked for, but the
  // arguments still come through. A channel list works as a set, and the search kind decides its
  // order: "2,0" gives {0, 2}, and "0,1" with kind 1 gives {1, 0}. In "x,2,,9" the invalid entries
  // become 0 and are kept once, giving {0, 2}. Each setting is resolved by itself, so channels
  // from a variable can combine with an order from a policy.
  const Case cases[] = {
      {"nothing set: every channel, stable first", {}, {}, {std::nullopt, all, ""}},
      {"a folder from the environment, alone",
       {.browser_executable_folder = "C:\\rt"},
       {},
       {"C:\\rt", {}, ""}},
      {"a folder pinned by policy", {}, {.browser_executable_folder = "D:\\pinned"}, {"D:\\pinned", {}, ""}},
      {"the variable before the policy",
       {.browser_executable_folder = "C:\\env"},
       {.browser_executable_folder = "D:\\policy"},
       {"C:\\env", {}, ""}},
      {"an empty variable leaves it to the policy",
       {.browser_executable_folder = ""},
       {.browser_executable_folder = "D:\\policy"},
       {"D:\\policy", {}, ""}},
      {"the folder beats a channel list",
       {.release_channels = "1"},
       {.browser_executable_folder = "D:\\policy"},
       {"D:\\policy", {}, ""}},
      {"channels from the variable", {.release_channels = "2,0"}, {}, {std::nullopt, {0, 2}, ""}},
      {"channels from the policy", {}, {.release_channels = "0, 3"}, {std::nullopt, {0, 3}, ""}},
      {"invalid entries count as stable", {.release_channels = "x,2,,9"}, {}, {std::nullopt, {0, 2}, ""}},
      {"least stable first", {.channel_search_kind = "1"}, {}, {std::nullopt, reversed, ""}},
      {"least stable first by policy, within a list",
       {.release_channels = "0,1"},
       {.channel_search_kind = "1"},
       {std::nullopt, {1, 0}, ""}},
      {"the older name of the order", {}, {.release_channel_preference = "1"}, {std::nullopt, reversed, ""}},
      {"the newer name wins over the older",
       {.channel_search_kind = "0", .release_channel_preference = "1"},
       {},
       {std::nullopt, all, ""}},
      {"arguments from the variable",
       {.additional_browser_arguments = "--lang=de"},
       {.additional_browser_arguments = "--policy"},
       {std::nullopt, all, "--lang=de"}},
      {"arguments from the policy, with a pinned folder",
       {},
       {.browser_executable_folder = "D:\\pinned", .additional_browser_arguments = "--proxy-server=p:8080"},
       {"D:\\pinned", {}, "--proxy-server=p:8080"}},
  };
  for (const Case& c : cases) {
    const RuntimeSearch got = plan_runtime_search(c.environment, c.policy);
    // The parts are compared one by one, so a failure shows which of them is wrong and not merely
    // that the plans differ.
    EXPECT_EQ(got.fixed_folder, c.expected.fixed_folder) << c.what;
    EXPECT_EQ(got.channels, c.expected.channels) << c.what;
    EXPECT_EQ(got.additional_browser_arguments, c.expected.additional_browser_arguments) << c.what;
  }
}

// No value means that the program's own folder stays in use. A folder that is given comes back
// unchanged, and the variable wins when both name one.
TEST(RuntimeSearch, AProfileFolderFromTheVariableElseThePolicyReplacesTheProgramsOwn) {
  EXPECT_EQ(user_data_folder_override({}, {}), std::nullopt);
  EXPECT_EQ(user_data_folder_override({.user_data_folder = "D:\\profiles\\chat"}, {.user_data_folder = "E:\\p"}),
            "D:\\profiles\\chat");
  EXPECT_EQ(user_data_folder_override({.user_data_folder = ""}, {.user_data_folder = "E:\\p"}), "E:\\p");
  EXPECT_EQ(user_data_folder_override({}, {.user_data_folder = ""}), std::nullopt);
}

}  // namespace
}  // namespace shell::detail
