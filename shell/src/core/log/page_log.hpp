// Log lines that a page can cause (a refused navigation, a cancelled download, a command handler
// that failed): a hostile page must not be able to fill the user's terminal or log with them. At
// most kLinesPerSecond such lines a second for the whole program; the rest of that second is
// summed up in one line when the next one comes, or once the second is over (a timer the backend
// gives, set only while a summary is owed: a quiet program wakes for nothing), or at exit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shell::detail {

class LogLimiter {
 public:
  static constexpr int kLinesPerSecond = 10;
  // What to write for `line` at `now_ms` (monotonic): the line itself, a summary of the lines left
  // out in the last second before it, both, or nothing. Each line ends in a newline.
  std::string note(std::string_view line, std::int64_t now_ms);
  // The summary owed for lines left out, once their second is over at `now_ms` (or at once, at the
  // end); empty when none is owed yet.
  std::string flush(std::int64_t now_ms, bool at_end = false);
  // When the owed summary may be written (monotonic ms); -1 when none is owed.
  [[nodiscard]] std::int64_t summary_due_ms() const { return suppressed_ > 0 ? second_start_ + 1000 : -1; }

 private:
  std::int64_t second_start_ = -1;
  int lines_ = 0;
  int suppressed_ = 0;
};

// Writes a page-caused line (without its newline) to the program's log, through one limiter for
// the whole program. Thread-safe.
void page_log(std::string_view line);

// How page_log asks to be called back (flush_page_log) after `delay_ms` on the event loop, to write
// a summary owed after a final burst. Set once by the backend; without it the summary waits for
// the next line or the end. Thread-safe callers only: page_log calls it from any thread.
void set_page_log_timer(void (*start_timer)(std::int64_t delay_ms));
// Writes the owed summary if its second is over (or at once when `at_end`).
void flush_page_log(bool at_end = false);

}  // namespace shell::detail
