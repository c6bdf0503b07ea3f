// Domain to ASCII on Windows: the system's IDN API (IdnToAscii, UTS #46 processing since
// Windows 8), with the flags that match the URL Standard's choices: unassigned code points are
// refused and STD3 rules are not applied.
#include <windows.h>

#include <string>

#include "idna.hpp"

namespace weburl::detail {
namespace {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

void ascii_lower(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
}

}  // namespace

std::expected<std::string, ParseError> uts46_to_ascii(std::string_view domain) {
  if (is_plain_ascii_domain(domain)) {
    std::string out(domain);
    ascii_lower(out);
    return out;
  }
  std::wstring wide = widen(domain);
  if (wide.empty()) return std::unexpected(ParseError{"domain is not valid UTF-8"});
  wchar_t buffer[256];  // IDNA output is at most 255 characters
  int n = IdnToAscii(0, wide.data(), static_cast<int>(wide.size()), buffer, 256);
  if (n <= 0) {
    return std::unexpected(
        ParseError{"domain is not valid IDNA (system error " + std::to_string(GetLastError()) + ")"});
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (buffer[i] > 0x7F) return std::unexpected(ParseError{"domain is not valid IDNA: non-ASCII output"});
    out += static_cast<char>(buffer[i]);
  }
  ascii_lower(out);
  return out;
}

}  // namespace weburl::detail
