/*
 * Keeps a size-limited log file and the one instance the process shares. A line given to
 * append_to_process_log is stamped with the time, then appended under the mutex, which may first
 * rotate the file. Until open_process_log succeeds there is no instance and lines are dropped; the
 * first failed append drops the instance again.
 */
#include "core/log/log_file.hpp"

#include <cstdio>
#include <mutex>
#include <optional>

#include "core/runtime/path_text.hpp"
#include "platform/directories.hpp"

namespace shell::detail {
namespace {

std::mutex g_process_log_mutex;
std::optional<LogFile> g_process_log;  // guarded by g_process_log_mutex

// One folder or file name: not empty, no separator, not "." or "..".
bool is_one_component(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

bool log_file_rotates(std::uint64_t file_bytes, std::uint64_t line_bytes, std::uint64_t limit) {
  // Capping file_bytes at the limit keeps the unsigned subtraction from wrapping when the file is
  // already larger. With a limit of 100 and 90 bytes held, a line of 10 still fits and one of 11
  // rotates.
  return file_bytes > 0 && line_bytes > limit - std::min(file_bytes, limit);
}

std::string log_file_line(std::chrono::system_clock::time_point when, std::string_view line) {
  using namespace std::chrono;
  // floor rounds down even before 1970, so the time of day is never negative. 86405 seconds gives
  // day 1 and 00:00:05, written as 1970-01-02T00:00:05Z.
  const auto whole = floor<seconds>(when);
  const auto day = floor<days>(whole);
  const year_month_day date{day};
  const hh_mm_ss time{whole - day};
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02uT%02d:%02d:%02dZ ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return stamp + std::string(line);
}

Result<LogFile> LogFile::open(const std::string& folder, std::string_view name, std::uint64_t limit) {
  if (!is_one_component(name))
    return fail("the log file's name `" + std::string(name) + "` is not a file name");
  if (auto made = platform::create_private_directories(folder); !made) return std::unexpected(made.error());
  std::string path = path_text::join(folder, name);
  auto file = platform::AppendFile::open(path);
  if (!file) return std::unexpected(file.error());
  return LogFile(std::move(path), limit, std::move(*file));
}

Result<> LogFile::append(std::string_view line) {
  std::string text(line);
  // Added before the size check, so the newline counts towards the limit.
  text.push_back('\n');
  if (log_file_rotates(file_.size(), text.size(), limit_)) {
    if (auto rotated = rotate(); !rotated) return rotated;
  }
  return file_.append(text);
}

Result<> LogFile::rotate() {
  file_.close();
  auto moved = platform::replace_file(path_, path_ + ".1");
  // Reopened even when the move failed, so that file_ is usable again before that error is
  // returned.
  auto reopened = platform::AppendFile::open(path_);
  if (!reopened) return std::unexpected(reopened.error());
  file_ = std::move(*reopened);
  if (!moved) return std::unexpected(moved.error());
  return {};
}

void open_process_log(std::string_view identifier, std::string_view file_name) {
  // Gathers the failures of all three steps into one result, so a single warning covers them.
  auto opened = [&]() -> Result<LogFile> {
    if (!is_one_component(identifier))
      return fail("the identifier `" + std::string(identifier) + "` is not a name");
    auto folder = platform::log_directory(identifier);
    if (!folder) return std::unexpected(folder.error());
    return LogFile::open(*folder, file_name);
  }();
  if (!opened) {
    std::fprintf(stderr, "warning: no log file: %s\n", opened.error().message.c_str());
    return;
  }
  // Held only to install the file; the slower opening is done before it.
  std::lock_guard lock(g_process_log_mutex);
  g_process_log = std::move(*opened);
}

void append_to_process_log(std::string_view line) {
  const std::string text = log_file_line(std::chrono::system_clock::now(), line);
  std::lock_guard lock(g_process_log_mutex);
  if (!g_process_log) return;
  // The warning goes straight to stderr: log::write would come back here and lock the mutex this
  // thread already holds.
  if (auto appended = g_process_log->append(text); !appended) {
    // One line, and no more tries: the next one would most likely fail the same way.
    std::fprintf(stderr, "warning: the log file %s is no longer written: %s\n", g_process_log->path().c_str(),
                 appended.error().message.c_str());
    g_process_log.reset();
  }
}

}  // namespace shell::detail
