// Page-caused log lines are bounded per second, and what was left out is counted.
#include <gtest/gtest.h>

#include "core/log/page_log.hpp"

namespace shell::detail {
namespace {

TEST(PageLog, AFloodOfLinesIsCutToTenASecondAndCounted) {
  LogLimiter limiter;
  std::string written;
  for (int i = 0; i < 4100; ++i) written += limiter.note("shell: cancelled a navigation", i / 10);  // 410 ms
  EXPECT_EQ(written, [] {
    std::string ten;
    for (int i = 0; i < LogLimiter::kLinesPerSecond; ++i) ten += "shell: cancelled a navigation\n";
    return ten;
  }());
  // The next second's first line brings the count of the previous one's left-out lines.
  EXPECT_EQ(limiter.note("next", 1500), "shell: 4090 more such lines left out in one second\nnext\n");
  EXPECT_EQ(limiter.note("again", 1600), "again\n");
  // A quiet second later: no summary, nothing was left out.
  EXPECT_EQ(limiter.note("later", 5000), "later\n");
}

TEST(PageLog, AFinalBurstsCountIsWrittenOnceItsSecondIsOver) {
  LogLimiter limiter;
  EXPECT_EQ(limiter.flush(0), "");
  EXPECT_EQ(limiter.summary_due_ms(), -1);  // nothing owed: no timer
  for (int i = 0; i < 15; ++i) limiter.note("line", 200 + i);
  EXPECT_EQ(limiter.summary_due_ms(), 1200);
  EXPECT_EQ(limiter.flush(1199), "");
  EXPECT_EQ(limiter.flush(1200), "shell: 5 more such lines left out in one second\n");
  EXPECT_EQ(limiter.summary_due_ms(), -1);
  // Written once: the next line brings no second summary.
  EXPECT_EQ(limiter.note("next", 1300), "next\n");
  // At the end, the count is written whatever the time.
  for (int i = 0; i < 12; ++i) limiter.note("line", 1400);
  EXPECT_EQ(limiter.flush(1401, true), "shell: 3 more such lines left out in one second\n");
}

}  // namespace
}  // namespace shell::detail
