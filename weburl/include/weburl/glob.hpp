// weburl/glob.hpp: shell-style glob patterns matched against a whole label (window and web view
// labels in access grants).
//
// Syntax: "*" any run of characters, "?" one character, "[...]" one character of a class with
// ranges ("[a-z]") and negation ("[!...]" or "[^...]"), "\" makes the next character literal.
// A pattern without wildcards matches only the identical label. Characters are UTF-8 code points.
// Not for: paths ("*" crosses "/" here) or URLs (pattern.hpp).
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace weburl {

struct GlobError {
  std::string message;
};

class Glob {
 public:
  // Fails on an unclosed class or a trailing backslash.
  static std::expected<Glob, GlobError> compile(std::string_view pattern);

  [[nodiscard]] bool matches(std::string_view label) const;
  [[nodiscard]] const std::string& source() const { return source_; }

  struct Item;

 private:
  Glob() = default;
  std::string source_;
  std::vector<Item> items_;
  bool literal_ = true;  // no wildcard: compare bytes
};

struct Glob::Item {
  enum class Kind : unsigned char { literal, any_one, any_run, set } kind;
  char32_t code_point = 0;                            // literal
  bool negated = false;                               // set
  std::vector<std::pair<char32_t, char32_t>> ranges;  // set
};

}  // namespace weburl
