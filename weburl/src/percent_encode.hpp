// Percent-encode sets and percent-decoding (https://url.spec.whatwg.org/#percent-encoded-bytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace weburl::detail {

enum class EncodeSet : std::uint8_t {
  c0_control,
  fragment,
  query,
  special_query,
  path,
  userinfo,
  component,
  form_urlencoded,
};

bool in_encode_set(unsigned char c, EncodeSet set);

// Appends `c`, percent-encoded when it is in `set`. Bytes of 0x80 and above are always encoded, so
// encoding UTF-8 byte by byte encodes each code point as the standard does.
inline void append_encoded(std::string& out, unsigned char c, EncodeSet set) {
  if (!in_encode_set(c, set)) {
    out.push_back(static_cast<char>(c));
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0xF]);
}

void append_encoded(std::string& out, std::string_view text, EncodeSet set);

std::string percent_decode(std::string_view text);

inline bool is_hex_digit(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
inline int hex_value(unsigned char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Replaces every byte sequence that is not valid UTF-8 with U+FFFD. Returns false when nothing
// needed replacing (and leaves `out` untouched).
bool repair_utf8(std::string_view in, std::string& out);

}  // namespace weburl::detail
