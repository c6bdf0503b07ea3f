// The URL Pattern tokenizer and pattern parser, and what is generated from a part list
// (https://urlpattern.spec.whatwg.org/#tokenizing, #parsing-pattern-strings, #converting-part-lists).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "weburl/pattern.hpp"

namespace weburl::detail {

// https://urlpattern.spec.whatwg.org/#token-type
enum class TokenType : std::uint8_t {
  open,
  close,
  regexp,
  name,
  character,
  escaped_character,
  other_modifier,
  asterisk,
  end,
  invalid_character,
};

struct Token {
  TokenType type;
  std::size_t index;  // byte offset in the input
  std::string value;
};

// https://urlpattern.spec.whatwg.org/#tokenize-policy
enum class TokenizePolicy : std::uint8_t { strict, lenient };

std::expected<std::vector<Token>, PatternError> tokenize(std::string_view input, TokenizePolicy policy);

// https://urlpattern.spec.whatwg.org/#part-type and #part-modifier
enum class PartType : std::uint8_t { fixed_text, regexp, segment_wildcard, full_wildcard };
enum class PartModifier : std::uint8_t { none, optional, zero_or_more, one_or_more };

struct Part {
  PartType type;
  std::string value;
  PartModifier modifier = PartModifier::none;
  std::string name;
  std::string prefix;
  std::string suffix;
};

// https://urlpattern.spec.whatwg.org/#options
struct PatternOptions {
  std::string delimiter;  // one code point or empty
  std::string prefix;     // one code point or empty
  bool ignore_case = false;
};

using EncodingCallback = std::function<std::expected<std::string, PatternError>(std::string_view)>;

std::expected<std::vector<Part>, PatternError> parse_pattern_string(std::string_view input,
                                                                    const PatternOptions& options,
                                                                    const EncodingCallback& encode);

struct RegexAndNames {
  std::string regex;
  std::vector<std::string> names;
};
RegexAndNames generate_regex_and_names(const std::vector<Part>& parts, const PatternOptions& options);
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options);

std::string escape_pattern_string(std::string_view input);
std::string escape_regexp_string(std::string_view input);

// Whether the code point is valid in a group name (first: at its start).
bool is_valid_name_code_point(char32_t c, bool first);

}  // namespace weburl::detail
