#include "core/policy/load_failure.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace shell::detail {
namespace {

struct Case {
  LoadFailure failure;
  int http_status;
  std::optional<std::string_view> reason;
};

TEST(LoadFailure, EveryFailureWithoutAResponseShowsTheProgramsPageButADownloadsAndACancel) {
  const Case cases[] = {
      {LoadFailure::name_not_resolved, 0, "resolve"},
      {LoadFailure::cannot_connect, 0, "refused"},
      {LoadFailure::timed_out, 0, "timeout"},
      {LoadFailure::certificate, 0, "tls"},
      {LoadFailure::disconnected, 0, "network"},
      {LoadFailure::unreachable, 0, "network"},
      {LoadFailure::connection_reset, 0, "network"},
      // A navigation that became a download, or that another replaced: the chat stays.
      {LoadFailure::aborted, 0, std::nullopt},
      {LoadFailure::canceled, 0, std::nullopt},
      // Anything else with no response (an engine's unknown error, a failed redirect, a server's
      // broken answer): the engine would show a blank document; the program's page, generically.
      {LoadFailure::other, 0, "network"},
      // The server answered (a firewall's 403, a 429, a proxy's 407, a 5xx): its own page shows.
      {LoadFailure::other, 403, std::nullopt},
      {LoadFailure::other, 429, std::nullopt},
      {LoadFailure::other, 407, std::nullopt},
      {LoadFailure::other, 502, std::nullopt},
      {LoadFailure::aborted, 200, std::nullopt},
      // Even with a network kind: a status means a response came.
      {LoadFailure::connection_reset, 500, std::nullopt},
      {LoadFailure::timed_out, 504, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(offline_reason(c.failure, c.http_status), c.reason)
        << "failure " << static_cast<int>(c.failure) << ", status " << c.http_status;
  }
}

}  // namespace
}  // namespace shell::detail
