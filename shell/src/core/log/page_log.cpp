/*
 * Limits page-caused lines through one shared limiter and sees that left-out lines are summed up.
 * page_log asks the limiter what to write and, when a summary becomes owed, requests one timer;
 * its callback is flush_page_log, which writes the summary or asks again if it came early. The
 * state changes under the mutex, while writing happens after it is released.
 */
#include "core/log/page_log.hpp"

#include <chrono>
#include <mutex>

#include "shell/log.hpp"

namespace shell::detail {

std::string LogLimiter::note(std::string_view line, std::int64_t now_ms) {
  std::string out;
  // The second runs from its first line, not from a clock tick: after a line at 5000 ms, one at
  // 5999 shares its count and one at 6000 starts afresh.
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

std::string LogLimiter::flush(std::int64_t now_ms, bool at_end) {
  if (suppressed_ == 0 || (!at_end && now_ms - second_start_ < 1000)) return {};
  std::string out = "shell: " + std::to_string(suppressed_) + " more such lines left out in one second\n";
  // Keeps note from reporting the same lines again; lines_ stays, so a flush at the end does not
  // reopen the current second.
  suppressed_ = 0;
  return out;
}

namespace {

struct Shared {
  std::mutex mutex;
  LogLimiter limiter;
  void (*start_timer)(std::int64_t) = nullptr;
  bool timer_set = false;
};

Shared& shared() {
  static Shared one;
  return one;
}

std::int64_t monotonic_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Under the lock: whether to ask for the summary timer now, and in how many ms (-1: not).
std::int64_t claim_timer(Shared& state, std::int64_t now_ms) {
  const std::int64_t due = state.limiter.summary_due_ms();
  if (due < 0 || state.timer_set || state.start_timer == nullptr) return -1;
  // Further suppressed lines find this set and request no second timer.
  state.timer_set = true;
  return due > now_ms ? due - now_ms : 1;  // called early (a clock's rounding): the rest of the second
}

}  // namespace

void page_log(std::string_view line) {
  Shared& state = shared();
  const std::int64_t now_ms = monotonic_ms();
  std::string out;
  std::int64_t wait_ms = -1;
  {
    std::lock_guard lock(state.mutex);
    out = state.limiter.note(line, now_ms);
    wait_ms = claim_timer(state, now_ms);
  }
  if (!out.empty()) log::write(out);
  if (wait_ms >= 0) state.start_timer(wait_ms);
}

void set_page_log_timer(void (*start_timer)(std::int64_t delay_ms)) {
  Shared& state = shared();
  std::lock_guard lock(state.mutex);
  state.start_timer = start_timer;
}

void flush_page_log(bool at_end) {
  Shared& state = shared();
  const std::int64_t now_ms = monotonic_ms();
  std::string out;
  std::int64_t wait_ms = -1;
  {
    std::lock_guard lock(state.mutex);
    // Cleared before claim_timer, which would otherwise refuse: a callback at 5990 for a summary
    // due at 6000 asks for 10 ms more.
    state.timer_set = false;
    out = state.limiter.flush(now_ms, at_end);
    if (!at_end) wait_ms = claim_timer(state, now_ms);
  }
  if (!out.empty()) log::write(out);
  if (wait_ms >= 0) state.start_timer(wait_ms);
}

}  // namespace shell::detail
