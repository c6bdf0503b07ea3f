/*
 * Writes text to stderr and then, line by line, to the process log file; warnings go only to the
 * sink, if set.
 */
#include "shell/log.hpp"

#include <cstdio>
#include <string>

#include "core/log/log_file.hpp"

namespace shell::log {
namespace {
Sink g_sink = nullptr;
}

void write(std::string_view text) {
  if (text.empty()) return;
  std::string out(text);
  if (out.back() != '\n') out.push_back('\n');
  std::fwrite(out.data(), 1, out.size(), stderr);
  // out ends in a newline, so find always succeeds: "a\nb" is appended as "a", then "b".
  for (std::size_t start = 0; start < out.size();) {
    const std::size_t end = out.find('\n', start);
    detail::append_to_process_log(std::string_view(out).substr(start, end - start));
    start = end + 1;
  }
}

void set_sink(Sink sink) {
  g_sink = sink;
}

void warn(std::string_view message) {
  if (g_sink != nullptr) g_sink(Level::warn, message);
}

}  // namespace shell::log
