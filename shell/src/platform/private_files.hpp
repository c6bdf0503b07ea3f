// Folders and files that only the user may read (the program's log), as UTF-8 paths. One
// definition per platform. Not for the web engine's profile, which the engine makes itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/error.hpp"

namespace shell::platform {

// Creates the folder `path` and the parents it lacks. The folders it creates are the user's alone
// (POSIX: mode 0700; Windows: they inherit the user's profile folder's access list). POSIX: `path`
// itself follows the profile folder's rules (core/system/private_folder.hpp) when it exists: another
// user's is refused, the user's own made 0700; the parents that exist are left as they are.
Result<> create_private_directories(const std::string& path);

// A file opened for appending only, created readable and writable by the user alone (POSIX: mode
// 0600, also set on a file of the user's that exists with a looser one). POSIX: what is in its place
// follows the private file rules (core/system/private_folder.hpp): a symbolic link, a FIFO, a device
// or another user's file is refused without being written to or waited on. Closed when destroyed.
// Not thread-safe.
class AppendFile {
 public:
  static Result<AppendFile> open(const std::string& path);

  AppendFile(AppendFile&& other) noexcept : handle_(other.handle_), size_(other.size_) {
    other.handle_ = kClosed;
  }
  AppendFile& operator=(AppendFile&& other) noexcept;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile() { close(); }

  // The file's size: what it held when opened, plus what was appended since.
  [[nodiscard]] std::uint64_t size() const { return size_; }
  // Writes all of `bytes` at the end of the file.
  Result<> append(std::string_view bytes);
  void close();

 private:
  static constexpr std::intptr_t kClosed = -1;
  AppendFile(std::intptr_t handle, std::uint64_t size) : handle_(handle), size_(size) {}

  std::intptr_t handle_ = kClosed;  // a file descriptor (POSIX) or a HANDLE (Windows)
  std::uint64_t size_ = 0;
};

// Renames the file `from` to `to`, replacing a file that is there.
Result<> replace_file(const std::string& from, const std::string& to);

}  // namespace shell::platform
