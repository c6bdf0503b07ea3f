#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/system/private_folder.hpp"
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
    const std::string part = path.substr(0, end);
    if (!part.empty() && part.back() != '/' && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return std::unexpected(os_error("cannot create the folder", part));
    }
    if (end == std::string::npos) break;
  }
  // The folder itself by the profile folder's rules: another user's is refused, the user's own is
  // closed to others. Read through a descriptor, so that what is checked is what is changed.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOTDIR) return fail(path + " is not a folder");
    return std::unexpected(os_error("cannot read the folder", path));
  }
  struct stat info {};
  Result<> result;
  if (fstat(fd, &info) != 0) {
    result = std::unexpected(os_error("cannot read the folder", path));
  } else if (!S_ISDIR(info.st_mode)) {
    result = fail(path + " is not a folder");
  } else {
    switch (detail::check_private_folder(info.st_uid, geteuid(), info.st_mode & 07777)) {
      case detail::PrivateFolder::ok:
        break;
      case detail::PrivateFolder::tighten:
        if (fchmod(fd, 0700) != 0)
          result = std::unexpected(os_error("cannot close to others the folder", path));
        break;
      case detail::PrivateFolder::refuse:
        result = fail("the folder " + path + " belongs to another user");
        break;
    }
  }
  ::close(fd);
  return result;
}

namespace {

// What a file found at `path` needs, by the private file rules; nothing for a file that is not there.
Result<> check_found(const std::string& path, const struct stat& info, int fd) {
  const auto kind = S_ISREG(info.st_mode) ? detail::PrivateFileKind::regular : detail::PrivateFileKind::other;
  switch (detail::check_private_file(kind, info.st_uid, geteuid(), info.st_mode & 07777)) {
    case detail::PrivateFile::ok:
      return {};
    case detail::PrivateFile::tighten:
      // A file of ours from before, made with a looser mode, is the user's alone from now on.
      if (fd >= 0 && fchmod(fd, 0600) != 0) return std::unexpected(os_error("cannot close to others", path));
      return {};
    case detail::PrivateFile::refuse:
      return fail(path + " belongs to another user");
    case detail::PrivateFile::not_regular:
      return fail(path + " is not a regular file");
  }
  return fail(path + " is not a regular file");
}

}  // namespace

Result<AppendFile> AppendFile::open(const std::string& path) {
  // What is there is looked at before it is opened: a FIFO or a device is never opened (a FIFO
  // would hold the open until someone reads it), nor another user's file.
  struct stat found {};
  if (lstat(path.c_str(), &found) == 0) {
    if (auto usable = check_found(path, found, -1); !usable) return std::unexpected(usable.error());
  } else if (errno != ENOENT) {
    return std::unexpected(os_error("cannot read", path));
  }
  // Then opened without following a link and without waiting, and looked at again through the
  // descriptor, before the first write: what was checked may have been replaced meanwhile.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) return std::unexpected(os_error("cannot open", path));
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    ::close(fd);
    return std::unexpected(os_error("cannot read", path));
  }
  if (auto usable = check_found(path, info, fd); !usable) {
    ::close(fd);
    return std::unexpected(usable.error());
  }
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
