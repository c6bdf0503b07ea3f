#pragma once

#include <cstddef>
#include <string_view>

namespace weburl::detail {

// Length of the well-formed UTF-8 sequence that starts at `i`, or 0 when the bytes there start
// none: a stray continuation byte, an overlong form, a surrogate, a value above U+10FFFF, or a
// sequence cut short by the end of the text.
inline std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  auto continuation = [&](std::size_t k) { return (b(k) & 0xC0U) == 0x80U; };
  unsigned char c = b(i);
  std::size_t n = text.size() - i;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return n >= 2 && continuation(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (n < 3 || !continuation(i + 1) || !continuation(i + 2)) return 0;
    if (c == 0xE0 && b(i + 1) < 0xA0) return 0;  // overlong
    if (c == 0xED && b(i + 1) > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (n < 4 || !continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) return 0;
    if (c == 0xF0 && b(i + 1) < 0x90) return 0;  // overlong
    if (c == 0xF4 && b(i + 1) > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

// Decodes the code point at `i` and sets `length` to its byte count. A byte that starts no
// well-formed sequence reads as U+FFFD with a length of 1, so an overlong or cut-short sequence
// can never pass for an ASCII character or reach past the end of the text.
inline char32_t decode_utf8(std::string_view text, std::size_t i, std::size_t& length) {
  auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[k])); };
  length = utf8_sequence_length(text, i);
  switch (length) {
    case 1:
      return b(i);
    case 2:
      return ((b(i) & 0x1FU) << 6) | (b(i + 1) & 0x3FU);
    case 3:
      return ((b(i) & 0x0FU) << 12) | ((b(i + 1) & 0x3FU) << 6) | (b(i + 2) & 0x3FU);
    case 4:
      return ((b(i) & 0x07U) << 18) | ((b(i + 1) & 0x3FU) << 12) | ((b(i + 2) & 0x3FU) << 6) | (b(i + 3) & 0x3FU);
    default:
      length = 1;
      return 0xFFFD;
  }
}

}  // namespace weburl::detail
