/*
 * Scans a domain once, so that both ToASCII versions can skip the IDNA library for plain names.
 */
#include "idna.hpp"

namespace weburl::detail {

bool is_plain_ascii_domain(std::string_view domain) {
  std::size_t label_start = 0;
  // Runs one step past the end, so the last label is checked too.
  for (std::size_t i = 0; i <= domain.size(); ++i) {
    if (i < domain.size() && static_cast<unsigned char>(domain[i]) >= 0x80) return false;
    if (i == domain.size() || domain[i] == '.') {
      std::string_view label = domain.substr(label_start, i - label_start);
      if (label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' && label[2] == '-' &&
          label[3] == '-') {
        return false;
      }
      label_start = i + 1;
    }
  }
  return true;
}

}  // namespace weburl::detail
