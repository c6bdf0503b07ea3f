// core/log/: the program's log: its lines, the file that keeps them, and the limit on lines a
// page can cause.
//
// The program's log file: the lines the program writes to stderr, also kept in a file in the
// user's state folder, so that a user can send them. The file is the user's alone; it is rotated
// when a line would take it past its limit (the full file becomes "<name>.1", replacing an older
// one) so that at most twice the limit stays on disk. Not for anything a page sends: only the
// program's own bounded lines reach it (through shell::log::write).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/private_files.hpp"
#include "shell/error.hpp"

namespace shell::detail {

inline constexpr std::uint64_t kLogFileLimit = std::uint64_t{1} << 20;

// Whether a line of `line_bytes` bytes (its newline included) starts a new file, the current one
// holding `file_bytes`: when it would take the file past `limit`. An empty file takes any line,
// however long, so that a line is never lost to rotation.
bool log_file_rotates(std::uint64_t file_bytes, std::uint64_t line_bytes, std::uint64_t limit);

// The line as the file keeps it: the time (UTC, to the second) in front.
std::string log_file_line(std::chrono::system_clock::time_point when, std::string_view line);

class LogFile {
 public:
  // Opens `folder`/`name` for appending, creating the folder and the file for the user alone.
  static Result<LogFile> open(const std::string& folder, std::string_view name,
                              std::uint64_t limit = kLogFileLimit);

  // Appends `line` and a newline, rotating first when the line would take the file past its limit.
  Result<> append(std::string_view line);
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  LogFile(std::string path, std::uint64_t limit, platform::AppendFile file)
      : path_(std::move(path)), limit_(limit), file_(std::move(file)) {}
  Result<> rotate();

  std::string path_;
  std::uint64_t limit_;
  platform::AppendFile file_;
};

// The process's log file, `<log folder of identifier>/<file_name>`: opened once, when the shell
// starts (a failure is one line on stderr, and the program goes on without the file); each line
// then gets its time in front. Appending does nothing before the file is open or after it failed.
// Thread-safe.
void open_process_log(std::string_view identifier, std::string_view file_name);
void append_to_process_log(std::string_view line);

}  // namespace shell::detail
