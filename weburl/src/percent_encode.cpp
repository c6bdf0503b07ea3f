#include "percent_encode.hpp"

#include <array>

namespace weburl::detail {
namespace {

constexpr std::uint8_t bit(EncodeSet s) { return static_cast<std::uint8_t>(1U << static_cast<unsigned>(s)); }

// One byte per ASCII character: bit N set means the character is in encode set N. Each set
// includes the one before it in the standard's chain, except special-query, which branches off
// query, and path, which builds on query.
constexpr std::array<std::uint8_t, 128> make_table() {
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

constexpr auto kTable = make_table();

}  // namespace

bool in_encode_set(unsigned char c, EncodeSet set) {
  if (c >= 0x80) return true;
  return (kTable[c] & bit(set)) != 0;
}

void append_encoded(std::string& out, std::string_view text, EncodeSet set) {
  for (char c : text) append_encoded(out, static_cast<unsigned char>(c), set);
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '%' && i + 2 < text.size() && is_hex_digit(static_cast<unsigned char>(text[i + 1])) &&
        is_hex_digit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(hex_value(static_cast<unsigned char>(text[i + 1])) * 16 +
                                      hex_value(static_cast<unsigned char>(text[i + 2]))));
      i += 2;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

bool repair_utf8(std::string_view in, std::string& out) {
  auto valid_length = [&](std::size_t i) -> std::size_t {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(in[k]); };
    unsigned char c = b(i);
    std::size_t n = in.size() - i;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return n >= 2 && (b(i + 1) & 0xC0) == 0x80 ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
      if (n < 3 || (b(i + 1) & 0xC0) != 0x80 || (b(i + 2) & 0xC0) != 0x80) return 0;
      if (c == 0xE0 && b(i + 1) < 0xA0) return 0;  // overlong
      if (c == 0xED && b(i + 1) > 0x9F) return 0;  // surrogate
      return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
      if (n < 4 || (b(i + 1) & 0xC0) != 0x80 || (b(i + 2) & 0xC0) != 0x80 || (b(i + 3) & 0xC0) != 0x80) return 0;
      if (c == 0xF0 && b(i + 1) < 0x90) return 0;
      if (c == 0xF4 && b(i + 1) > 0x8F) return 0;
      return 4;
    }
    return 0;
  };
  std::size_t i = 0;
  while (i < in.size()) {
    std::size_t len = valid_length(i);
    if (len == 0) break;
    i += len;
  }
  if (i == in.size()) return false;
  out.assign(in.substr(0, i));
  while (i < in.size()) {
    std::size_t len = valid_length(i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      // A truncated sequence counts as one replacement: skip its continuation bytes.
      while (i < in.size() && (static_cast<unsigned char>(in[i]) & 0xC0) == 0x80) ++i;
    } else {
      out.append(in.substr(i, len));
      i += len;
    }
  }
  return true;
}

}  // namespace weburl::detail
