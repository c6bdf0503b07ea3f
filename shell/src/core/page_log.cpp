/*
 * Counts log lines in windows of a second, each opened by the first line that comes after the last
 * one ran out. page_log feeds one shared limiter and writes whatever text it hands back.
 */
#include "core/page_log.hpp"

#include <chrono>
#include <mutex>

#include "shell/log.hpp"

namespace shell::detail {

std::string LogLimiter::note(std::string_view line, std::int64_t now_ms) {
  std::string out;
  if (second_start_ < 0 || now_ms - second_start_ >= 1000) {
    if (suppressed_ > 0) {
      out += "shell: " + std::to_string(suppressed_) + " more such lines left out in one second\n";
    }
    second_start_ = now_ms;
    lines_ = 0;
    suppressed_ = 0;
  }
  if (lines_ < kLinesPerSecond) {
    ++lines_;
    out += line;
    out += '\n';
  } else {
    ++suppressed_;
  }
  return out;
}

void page_log(std::string_view line) {
  static std::mutex mutex;
  static LogLimiter limiter;
  const std::int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
  std::string out;
  {
    // Only the counting is locked, not the write. The clock was read earlier, so a waiting thread
    // may bring a time before second_start_; its line counts in the current second.
    std::lock_guard lock(mutex);
    out = limiter.note(line, now_ms);
  }
  if (!out.empty()) log::write(out);
}

}  // namespace shell::detail
