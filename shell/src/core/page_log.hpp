// Log lines that a page can cause (a refused navigation, a cancelled download, a command handler
// that failed): a hostile page must not be able to fill the user's terminal or log with them. At
// most kLinesPerSecond such lines a second for the whole program; the rest of that second is
// summed up in one line when the next one comes. No timer: a quiet program wakes for nothing.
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

 private:
  std::int64_t second_start_ = -1;
  int lines_ = 0;
  int suppressed_ = 0;
};

// Writes a page-caused line (without its newline) to the program's log, through one limiter for
// the whole program. Thread-safe.
void page_log(std::string_view line);

}  // namespace shell::detail
