/*
 * Makes folder chains, opens files for appending and renames files over existing ones, taking
 * UTF-8 paths and turning system failures into error texts that carry the OS error number. An
 * AppendFile owns its handle from open until close or a move, and keeps a running size that starts
 * at the file's length and grows with its own writes.
 */
#include <windows.h>

#include "platform/private_files.hpp"

namespace shell::platform {
namespace {

// The first call measures and the second converts. Empty text, or a failed measurement, gives an
// empty string.
std::wstring widen(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

Error os_error(const std::string& what, const std::string& path) {
  return Error{what + " " + path + " (os error " + std::to_string(GetLastError()) + ")"};
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

Result<> create_private_directories(const std::string& path) {
  if (path.empty()) return fail("no folder named");
  // Each missing folder from the top down (a drive's root or a share's "\\server\share" exists).
  for (std::size_t end = 0; end != std::string::npos;) {
    // For "C:\a\b" the parts are "C:", "C:\a" and "C:\a\b"; the first ends in a colon and is
    // skipped. The last round finds no separator, takes the whole path and ends the loop.
    end = path.find_first_of("\\/", end + 1);
    const std::string part = path.substr(0, end);
    if (part.empty() || is_separator(part.back()) || part.back() == ':') continue;
    // A folder that exists may answer with access denied, as a drive's upper folders can, so
    // neither answer stops the walk.
    if (!CreateDirectoryW(widen(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS &&
        GetLastError() != ERROR_ACCESS_DENIED) {
      return std::unexpected(os_error("cannot create the folder", part));
    }
  }
  // The loop lets some failures pass, so this decides: a plain file of the same name also reports
  // that it already exists.
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::unexpected(os_error("cannot create the folder", path));
  }
  return {};
}

// Creates the file when it is missing. With append access alone, each write goes to the file's end
// at that moment, also after another process has made it longer.
Result<AppendFile> AppendFile::open(const std::string& path) {
  // Shared for writing and renaming too: a second instance of the program appends to the same file,
  // and either may rotate it while the other holds it open.
  HANDLE file = CreateFileW(widen(path).c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::unexpected(os_error("cannot open", path));
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    return std::unexpected(os_error("cannot read the size of", path));
  }
  return AppendFile(reinterpret_cast<std::intptr_t>(file), static_cast<std::uint64_t>(size.QuadPart));
}

// Closes the handle held so far and takes over the other's, which is left closed so that the
// handle has one owner. Assigning an object to itself must not close it.
AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    size_ = other.size_;
    other.handle_ = kClosed;
  }
  return *this;
}

// After a failure part way, the bytes already written stay in the file and are counted in size_.
Result<> AppendFile::append(std::string_view bytes) {
  if (handle_ == kClosed) return fail("the file is closed");
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile takes a 32-bit length, so large input goes in pieces of at most 1 GiB: 2.5 GiB
    // needs at least three writes.
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    // A write that succeeds with no bytes counts as a failure, or the loop would never end.
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
      return fail("cannot write (os error " + std::to_string(GetLastError()) + ")");
    }
    bytes.remove_prefix(written);
    size_ += written;
  }
  return {};
}

void AppendFile::close() {
  if (handle_ == kClosed) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kClosed;
}

// An existing target is replaced. Copying is not allowed for, so a target on another volume fails.
Result<> replace_file(const std::string& from, const std::string& to) {
  if (!MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return std::unexpected(os_error("cannot rename", from));
  }
  return {};
}

}  // namespace shell::platform
