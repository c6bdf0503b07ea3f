/*
 * Asks Windows for the current, temporary and local application data folders and returns them as
 * UTF-8. The log folder is only named, not created.
 */
#include <windows.h>
// After windows.h:
#include <shlobj.h>

#include "platform/directories.hpp"

namespace shell::platform {
namespace {

// The first call measures and the second converts. `length` leaves out the terminator, so none
// ends up in the string; text that cannot be converted gives an empty one.
std::string utf8(const wchar_t* text, DWORD length) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

Result<std::string> current_directory() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, buffer);
  // When the buffer is too small the result is the size needed, so a value above MAX_PATH means no
  // path was delivered.
  if (n == 0 || n > MAX_PATH)
    return fail("the current directory is not available (os error " + std::to_string(GetLastError()) + ")");
  return utf8(buffer, n);
}

Result<std::string> temporary_directory() {
  wchar_t buffer[MAX_PATH + 2];
  DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
  if (n == 0 || n > MAX_PATH + 1)
    return fail("the temporary folder is not available (os error " + std::to_string(GetLastError()) + ")");
  // Without its trailing separator, unless that is all of a root such as "C:\".
  if (n > 3 && (buffer[n - 1] == L'\\' || buffer[n - 1] == L'/')) --n;
  // "C:\Temp\" has 8 characters and is passed on as 7, while "C:\" keeps its 3.
  return utf8(buffer, n);
}

Result<std::string> log_directory(std::string_view identifier) {
  PWSTR base = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base)) && base != nullptr) {
    folder = utf8(base, static_cast<DWORD>(wcslen(base))) + "\\" + std::string(identifier) + "\\logs";
  }
  // Runs on failure too; CoTaskMemFree accepts null.
  CoTaskMemFree(base);
  if (folder.empty()) return fail("the local application data folder is not available");
  return folder;
}

}  // namespace shell::platform
