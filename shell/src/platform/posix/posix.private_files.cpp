/*
 * Makes folders and append-only files with owner-only modes, and renames files, turning errno into
 * error texts. An AppendFile owns one descriptor from open to close and counts its own size from
 * the size found at opening. Moving it hands the descriptor on, so one object at a time closes it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/private_files.hpp"

namespace shell::platform {
namespace {

// Reads errno, so call it straight after the system call that failed.
Error os_error(std::string what, const std::string& path) {
  return Error{std::move(what) + " " + path + ": " + std::strerror(errno)};
}

}  // namespace

Result<> create_private_directories(const std::string& path) {
  if (path.empty()) return fail("no folder named");
  // Each missing folder from the top down; one made by someone else meanwhile is fine.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    // For "/a/b" the parts are "/a" and then, with end at npos, the whole path. A doubled or
    // trailing slash gives a part ending in '/', which is skipped.
    const std::string part = path.substr(0, end);
    if (!part.empty() && part.back() != '/' && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return std::unexpected(os_error("cannot create the folder", part));
    }
    if (end == std::string::npos) break;
  }
  struct stat info {};
  // EEXIST above also covers a plain file of that name, so the last part is checked here; stat
  // follows a link to a folder.
  if (stat(path.c_str(), &info) != 0) return std::unexpected(os_error("cannot read the folder", path));
  if (!S_ISDIR(info.st_mode)) return fail(path + " is not a folder");
  return {};
}

Result<AppendFile> AppendFile::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(os_error("cannot open", path));
  struct stat info {};
  // Asks the open descriptor, not the path, so the answer is about the file that will be written.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(path + " is not a regular file");
  }
  // A file of ours from before, made with a looser mode, is the user's alone from now on.
  if (info.st_uid == geteuid() && (info.st_mode & 0077) != 0) (void)fchmod(fd, 0600);
  return AppendFile(fd, static_cast<std::uint64_t>(info.st_size));
}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed first, or it would leak when overwritten.
    close();
    handle_ = other.handle_;
    size_ = other.size_;
    other.handle_ = kClosed;
  }
  return *this;
}

Result<> AppendFile::append(std::string_view bytes) {
  if (handle_ == kClosed) return fail("the file is closed");
  const int fd = static_cast<int>(handle_);
  // write may take only part of the bytes. size_ grows with each part, so it still counts what was
  // written if a later part fails.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 sets no errno, so EIO stands in for it.
    if (n <= 0) return fail(std::string("cannot write: ") + std::strerror(n < 0 ? errno : EIO));
    bytes.remove_prefix(static_cast<std::size_t>(n));
    size_ += static_cast<std::uint64_t>(n);
  }
  return {};
}

void AppendFile::close() {
  if (handle_ == kClosed) return;
  ::close(static_cast<int>(handle_));
  handle_ = kClosed;
}

Result<> replace_file(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(os_error("cannot rename", from));
  return {};
}

}  // namespace shell::platform
