/*
 * Turns text into percent-encoded form and back, and repairs broken UTF-8. Encoding and decoding
 * work byte by byte, so decoded output may be invalid UTF-8; repair_utf8 can then replace the bad
 * sequences.
 */
#include "percent_encode.hpp"

#include <array>

#include "utf8.hpp"

namespace weburl::detail {

void append_encoded(std::string& out, std::string_view text, EncodeSet set) {
  // Runs of characters that stay as they are are copied at once.
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = i;
    while (run < text.size() && !in_encode_set(static_cast<unsigned char>(text[run]), set)) ++run;
    out.append(text.data() + i, run - i);
    if (run == text.size()) break;
    // With the path set, "a b" copies "a", writes "%20" here, then copies "b" on the next pass.
    append_encoded(out, static_cast<unsigned char>(text[run]), set);
    i = run + 1;
  }
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // A "%" without two hex digits after it, as in "%4" or "%zz", is kept literally. Output is not
    // rescanned, so "%2541" becomes "%41".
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
  auto valid_length = [&](std::size_t i) { return utf8_sequence_length(in, i); };
  std::size_t i = 0;
  while (i < in.size() && static_cast<unsigned char>(in[i]) < 0x80) ++i;  // the common all-ASCII case
  while (i < in.size()) {
    std::size_t len = valid_length(i);
    if (len == 0) break;
    i += len;
  }
  if (i == in.size()) return false;
  // Keeps the valid prefix. The input must not view out, which is overwritten while the input is
  // still being read.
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
