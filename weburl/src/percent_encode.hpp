// Percent-encode sets and percent-decoding (https://url.spec.whatwg.org/#percent-encoded-bytes).
#pragma once

#include <array>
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

namespace encode_table {
constexpr std::uint8_t bit(EncodeSet s) { return static_cast<std::uint8_t>(1U << static_cast<unsigned>(s)); }

// One byte per ASCII character: bit N set means the character is in encode set N.

// Each set includes the one before it in the standard's chain, except special-query, which
// branches off query, and path, which builds on query.
constexpr std::array<std::uint8_t, 128> make() {
  std::array<std::uint8_t, 128> t{};
  const std::uint8_t all = 0xFF;
  for (int c = 0; c < 0x20; ++c) t[c] = all;
  t[0x7F] = all;
  auto add = [&](std::string_view chars, std::uint8_t sets) {
    for (char c : chars) t[static_cast<unsigned char>(c)] |= sets;
  };
  const std::uint8_t from_fragment = bit(EncodeSet::fragment);
  const std::uint8_t from_query = bit(EncodeSet::query) | bit(EncodeSet::special_query) | bit(EncodeSet::path) |
                                  bit(EncodeSet::userinfo) | bit(EncodeSet::component) |
                                  bit(EncodeSet::form_urlencoded);
  const std::uint8_t from_path = bit(EncodeSet::path) | bit(EncodeSet::userinfo) | bit(EncodeSet::component) |
                                 bit(EncodeSet::form_urlencoded);
  const std::uint8_t from_userinfo =
      bit(EncodeSet::userinfo) | bit(EncodeSet::component) | bit(EncodeSet::form_urlencoded);
  const std::uint8_t from_component = bit(EncodeSet::component) | bit(EncodeSet::form_urlencoded);
  add(" \"<>", from_fragment | from_query);
  add("`", from_fragment | from_path);
  add("#", from_query);
  add("'", bit(EncodeSet::special_query) | bit(EncodeSet::form_urlencoded));
  add("?^{}", from_path);
  add("/:;=@[\\]|", from_userinfo);
  add("$%&+,", from_component);
  add("!()~", bit(EncodeSet::form_urlencoded));
  return t;
}

inline constexpr std::array<std::uint8_t, 128> kTable = make();

}  // namespace encode_table

inline bool in_encode_set(unsigned char c, EncodeSet set) {
  return c >= 0x80 || (encode_table::kTable[c] & encode_table::bit(set)) != 0;
}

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
