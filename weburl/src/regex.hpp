// The regular-expression engine behind URL patterns: PCRE2 in UTF mode, set up to read the
// ECMAScript syntax that pattern regexps use ("$" only at the end, "\u{...}" escapes, "." not
// across line ends). A compiled Regex is immutable and may be matched from many threads at once.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weburl/pattern.hpp"

namespace weburl::detail {

class Regex {
 public:
  static std::expected<std::shared_ptr<const Regex>, PatternError> compile(std::string_view pattern,
                                                                          bool ignore_case);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // Matches the whole of `subject` (the pattern anchors itself). On a match, fills `groups` (when
  // given) with the capture groups 1..n; a group that took no part is nullopt.
  bool match(std::string_view subject, std::vector<std::optional<std::string_view>>* groups) const;

 private:
  explicit Regex(void* code) : code_(code) {}
  void* code_;  // pcre2_code_8*
};

// Rewrites ECMAScript forms the engines do not read: "[^]" (any code point), "[]" (none), and the
// "v" flag's nested classes, subtraction and intersection, as lookaround groups.
std::string translate_ecmascript(std::string_view pattern);

// Unicode identifier classes for group names: ID_Start (with "$" and "_") or ID_Continue (with
// "$", ZWNJ and ZWJ).
bool is_identifier_code_point(char32_t c, bool first);

}  // namespace weburl::detail
