/*
 * Computes the doubling wait between tries and builds the query that names the failed address and
 * the reason.
 */
#include "core/policy/fallback_page.hpp"

#include <algorithm>

namespace shell::detail {

int next_retry_delay_s(int previous) {
  // Successive waits run 2, 4, 8, 16, 32, then stay at 60.
  return previous <= 0 ? 2 : std::min(previous * 2, 60);
}

std::string fallback_query(std::string_view url, std::string_view reason) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "?url=";
  // Unsigned, since a negative char would index kHex below zero.
  for (unsigned char c : url) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  out += "&reason=";
  out += reason;
  return out;
}

}  // namespace shell::detail
