// Domain to ASCII on Windows: the system's IDN API (IdnToAscii, UTS #46 processing since
// Windows 8) without STD3 rules, as the URL Standard asks; labels that are already Punycode are
// checked by decoding them. Where the system applies transitional processing, the deviation
// characters (for example "ß") map as in IDNA 2003 ("ss").
#include <windows.h>

#include <string>

#include "idna.hpp"

namespace weburl::detail {
namespace {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                              nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), out.data(),
                      n);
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
  // IdnToAscii passes "xn--" labels through unchecked; each must decode to a valid label.
  std::size_t start = 0;
  while (start <= out.size()) {
    std::size_t end = out.find('.', start);
    if (end == std::string::npos) end = out.size();
    std::string_view label(out.data() + start, end - start);
    if (label.starts_with("xn--")) {
      std::wstring wide_label(label.begin(), label.end());
      wchar_t decoded[256];
      int m = IdnToUnicode(0, wide_label.data(), static_cast<int>(wide_label.size()), decoded, 256);
      if (m <= 0) {
        return std::unexpected(
            ParseError{"domain is not valid IDNA: label `" + std::string(label) + "` is not valid Punycode"});
      }
    }
    start = end + 1;
  }
  return out;
}

}  // namespace weburl::detail
