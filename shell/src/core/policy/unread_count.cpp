/*
 * Reads a leading count from a title in one left-to-right pass, and takes a count only from
 * documents of the window's home or local origin.
 */
#include "core/policy/unread_count.hpp"

#include <algorithm>

namespace shell::detail {

int unread_count(std::string_view title) {
  if (title.size() < 3 || title.front() != '(') return 0;
  std::size_t i = 1;
  long value = 0;
  while (i < title.size() && title[i] >= '0' && title[i] <= '9') {
    // The cap applies at each digit, so a long run of digits stays at 9999 and cannot overflow.
    value = std::min(value * 10 + (title[i] - '0'), 9999L);
    ++i;
  }
  if (i == 1) return 0;
  if (i < title.size() && title[i] == '+') ++i;
  if (i >= title.size() || title[i] != ')') return 0;
  ++i;
  if (i < title.size() && title[i] != ' ') return 0;
  return static_cast<int>(value);
}

std::optional<int> unread_count_of(const NavigationRules& rules, std::string_view document_url,
                                   std::string_view title) {
  if (!is_home_or_local(rules, document_url)) return std::nullopt;
  return unread_count(title);
}

}  // namespace shell::detail
