/*
 * Turns a URL pattern string into parts, and parts into a regular expression or back into pattern
 * text. parse_pattern_string tokenizes strictly, then PatternParser walks the tokens, gathering
 * literal text until a group or the end forces it out through the encoding callback. The two
 * generators read the resulting parts and need the options used for parsing, because a segment
 * wildcard is stored as a bare type and its regexp is rebuilt from the delimiter. Two escape
 * functions protect literal text, one for each output syntax.
 */
#include "pattern_parser.hpp"

#include <optional>

#include "regex.hpp"
#include "utf8.hpp"

namespace weburl::detail {

namespace {

std::unexpected<PatternError> error(std::string message) { return std::unexpected(PatternError{std::move(message)}); }

bool is_ascii(char32_t c) { return c < 0x80; }

}  // namespace

bool is_valid_name_code_point(char32_t c, bool first) { return is_identifier_code_point(c, first); }

// https://urlpattern.spec.whatwg.org/#tokenize
std::expected<std::vector<Token>, PatternError> tokenize(std::string_view input, TokenizePolicy policy) {
  std::vector<Token> tokens;
  // `index` stays at the start of the token being read and moves only when a token is added, while
  // `next_index` runs ahead. Both count bytes, so the offsets in tokens and messages are byte
  // offsets.
  std::size_t index = 0;       // tokenizer's index
  std::size_t next_index = 0;  // tokenizer's next index
  char32_t code_point = 0;

  // https://urlpattern.spec.whatwg.org/#get-the-next-code-point
  auto get_next_code_point = [&] {
    std::size_t length = 0;
    code_point = decode_utf8(input, next_index, length);
    next_index += length;
  };
  // https://urlpattern.spec.whatwg.org/#seek-and-get-the-next-code-point
  auto seek_and_get_next_code_point = [&](std::size_t position) {
    next_index = position;
    get_next_code_point();
  };
  // https://urlpattern.spec.whatwg.org/#add-a-token
  auto add_token = [&](TokenType type, std::size_t next_position, std::size_t value_position,
                       std::size_t value_length) {
    // The token records where it starts in the input, delimiter included: for ":id" at offset 0
    // the index is 0 and the value "id". So `index` may move only after the push.
    tokens.push_back({type, index, std::string(input.substr(value_position, value_length))});
    index = next_position;
  };
  auto add_token_with_default_length = [&](TokenType type, std::size_t next_position, std::size_t value_position) {
    add_token(type, next_position, value_position, next_position - value_position);
  };
  auto add_token_with_defaults = [&](TokenType type) { add_token_with_default_length(type, next_index, index); };
  // https://urlpattern.spec.whatwg.org/#process-a-tokenizing-error
  auto tokenizing_error = [&](std::size_t next_position, std::size_t value_position) -> bool {
    // False tells the caller to fail. Under another policy the bad text becomes an
    // invalid_character token and scanning goes on at next_position.
    if (policy == TokenizePolicy::strict) return false;
    add_token_with_default_length(TokenType::invalid_character, next_position, value_position);
    return true;
  };
  auto fail_at = [&](std::size_t position) {
    return error("invalid pattern: unexpected character at offset " + std::to_string(position) + " of \"" +
                 std::string(input) + "\"");
  };

  while (index < input.size()) {
    seek_and_get_next_code_point(index);
    // An asterisk has a token type of its own because it can be a wildcard or a modifier; the
    // parser decides by its position.
    if (code_point == '*') {
      add_token_with_defaults(TokenType::asterisk);
      continue;
    }
    if (code_point == '+' || code_point == '?') {
      add_token_with_defaults(TokenType::other_modifier);
      continue;
    }
    if (code_point == '\\') {
      // A backslash at the very end has nothing to escape.
      if (index == input.size() - 1) {
        if (!tokenizing_error(next_index, index)) return fail_at(index);
        continue;
      }
      std::size_t escaped_index = next_index;
      get_next_code_point();
      // The value leaves out the backslash: "\*" yields an escaped_character token with the value
      // "*".
      add_token(TokenType::escaped_character, next_index, escaped_index, next_index - escaped_index);
      continue;
    }
    if (code_point == '{') {
      add_token_with_defaults(TokenType::open);
      continue;
    }
    if (code_point == '}') {
      add_token_with_defaults(TokenType::close);
      continue;
    }
    if (code_point == ':') {
      std::size_t name_position = next_index;
      std::size_t name_start = name_position;
      while (name_position < input.size()) {
        seek_and_get_next_code_point(name_position);
        bool first = name_position == name_start;
        // The code point that ends the name has been decoded already, but the next token seeks
        // back to `index`, so it is not lost.
        if (!is_valid_name_code_point(code_point, first)) break;
        name_position = next_index;
      }
      // No name follows the colon, as in ":/". If scanning may continue, only the colon becomes
      // the invalid token and the "/" is read next.
      if (name_position <= name_start) {
        if (!tokenizing_error(name_start, index)) return fail_at(index);
        continue;
      }
      add_token(TokenType::name, name_position, name_start, name_position - name_start);
      continue;
    }
    if (code_point == '(') {
      // Counts open parentheses to find the one that closes the group: "(a(?:b)c)" goes 1, 2, 1, 0
      // and gives the value "a(?:b)c".
      int depth = 1;
      std::size_t regexp_position = next_index;
      std::size_t regexp_start = regexp_position;
      bool failed = false;
      while (regexp_position < input.size()) {
        seek_and_get_next_code_point(regexp_position);
        if (!is_ascii(code_point)) {
          if (!tokenizing_error(regexp_start, index)) return fail_at(index);
          failed = true;
          break;
        }
        // The value is later wrapped in "(" and ")" to form a capture. A leading "?" would undo
        // that: "?:b" would become "(?:b)", which captures nothing, and the later names would
        // belong to the wrong captures.
        if (regexp_position == regexp_start && code_point == '?') {
          if (!tokenizing_error(regexp_start, index)) return fail_at(index);
          failed = true;
          break;
        }
        // Takes the backslash and the next character together, so that "\)" does not close the
        // group and "\(" does not open one.
        if (code_point == '\\') {
          if (regexp_position == input.size() - 1) {
            if (!tokenizing_error(regexp_start, index)) return fail_at(index);
            failed = true;
            break;
          }
          get_next_code_point();
          if (!is_ascii(code_point)) {
            if (!tokenizing_error(regexp_start, index)) return fail_at(index);
            failed = true;
            break;
          }
          regexp_position = next_index;
          continue;
        }
        if (code_point == ')') {
          --depth;
          if (depth == 0) {
            regexp_position = next_index;
            break;
          }
        } else if (code_point == '(') {
          ++depth;
          if (regexp_position == input.size() - 1) {
            if (!tokenizing_error(regexp_start, index)) return fail_at(index);
            failed = true;
            break;
          }
          std::size_t temporary_position = next_index;
          get_next_code_point();
          // A plain inner "(" would add a capture that has no name in the list, so "(a(b))" is
          // refused while "(a(?:b))" passes.
          if (code_point != '?') {
            if (!tokenizing_error(regexp_start, index)) return fail_at(index);
            failed = true;
            break;
          }
          // This was only a look ahead; the loop reads the "?" again in its own turn.
          next_index = temporary_position;
        }
        regexp_position = next_index;
      }
      // The error token has been added and `index` now stands just after the opening parenthesis,
      // so scanning restarts there.
      if (failed) continue;
      // The input ended before the group was closed.
      if (depth != 0) {
        if (!tokenizing_error(regexp_start, index)) return fail_at(index);
        continue;
      }
      // The position lies past the closing parenthesis, hence the 1 taken off: for "(ab)" at
      // offset 0, start is 1, position is 4 and the length is 2. An empty group "()" gives 0 and
      // is an error.
      std::size_t regexp_length = regexp_position - regexp_start - 1;
      if (regexp_length == 0) {
        if (!tokenizing_error(regexp_start, index)) return fail_at(index);
        continue;
      }
      add_token(TokenType::regexp, regexp_position, regexp_start, regexp_length);
      continue;
    }
    // Literal text arrives one code point per token, which lets the parser look at the single
    // character before a group as its possible prefix.
    add_token_with_defaults(TokenType::character);
  }
  // The end token has an empty value. PatternParser relies on it, as it reads the current token
  // without a bounds check.
  add_token_with_default_length(TokenType::end, index, index);
  return tokens;
}

namespace {

std::string generate_segment_wildcard_regexp(const PatternOptions& options) {
  // Matches one or more characters other than the delimiter, as few as will do. The delimiter "/"
  // gives "[^\/]+?"; an empty one gives "[^]+?", which in ECMAScript syntax accepts every
  // character.
  return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

constexpr std::string_view kFullWildcardRegexp = ".*";

// https://urlpattern.spec.whatwg.org/#pattern-parser
class PatternParser {
 public:
  PatternParser(std::vector<Token> tokens, const PatternOptions& options, const EncodingCallback& encode)
      : tokens_(std::move(tokens)),
        encode_(encode),
        segment_wildcard_regexp_(generate_segment_wildcard_regexp(options)),
        options_(options) {}

  // Each round tries a group with an optional character before it, then literal text, then a
  // "{...}" group, and last the end token. With "/" as the prefix option, "/:id?" becomes one
  // optional part named "id" with the prefix "/".
  std::expected<std::vector<Part>, PatternError> run() {
    while (index_ < tokens_.size()) {
      const Token* char_token = try_consume(TokenType::character);
      const Token* name_token = try_consume(TokenType::name);
      const Token* regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
      if (name_token != nullptr || regexp_or_wildcard_token != nullptr) {
        std::string prefix = char_token != nullptr ? char_token->value : "";
        // Only the prefix set in the options belongs to the group. With "/" as that prefix, "a:id"
        // gives the fixed text "a" and then a group without a prefix.
        if (!prefix.empty() && prefix != options_.prefix) {
          pending_fixed_value_ += prefix;
          prefix.clear();
        }
        if (auto r = maybe_add_part_from_pending_fixed_value(); !r) return std::unexpected(r.error());
        const Token* modifier_token = try_consume_modifier();
        if (auto r = add_part(prefix, name_token, regexp_or_wildcard_token, "", modifier_token); !r) {
          return std::unexpected(r.error());
        }
        continue;
      }
      // A character token taken above is already consumed, so when no group follows it must be
      // added to the text here or it would be lost.
      const Token* fixed_token = char_token;
      if (fixed_token == nullptr) fixed_token = try_consume(TokenType::escaped_character);
      if (fixed_token != nullptr) {
        pending_fixed_value_ += fixed_token->value;
        continue;
      }
      const Token* open_token = try_consume(TokenType::open);
      if (open_token != nullptr) {
        // Inside braces the prefix and suffix may be any text, not just the one prefix character,
        // and a modifier after the brace covers all of it. Braces do not nest: an inner "{" fails
        // the check for the closing one.
        std::string prefix = consume_text();
        name_token = try_consume(TokenType::name);
        regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
        std::string suffix = consume_text();
        if (auto r = consume_required(TokenType::close); !r) return std::unexpected(r.error());
        const Token* modifier_token = try_consume_modifier();
        if (auto r = add_part(prefix, name_token, regexp_or_wildcard_token, suffix, modifier_token); !r) {
          return std::unexpected(r.error());
        }
        continue;
      }
      // Nothing else fits, so this must be the end; a stray "}" or modifier is reported here with
      // its offset. Consuming the end token brings index_ to the number of tokens, which stops the
      // loop.
      if (auto r = maybe_add_part_from_pending_fixed_value(); !r) return std::unexpected(r.error());
      if (auto r = consume_required(TokenType::end); !r) return std::unexpected(r.error());
    }
    return std::move(parts_);
  }

 private:
  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-token
  const Token* try_consume(TokenType type) {
    // Steps on only when the type fits, so callers can try one type after another. The pointer
    // stays valid because tokens_ does not change after construction.
    const Token& next = tokens_[index_];
    if (next.type != type) return nullptr;
    ++index_;
    return &next;
  }
  const Token* try_consume_modifier() {
    // Called once a group has been read, where an asterisk means repetition and not a wildcard.
    if (const Token* t = try_consume(TokenType::other_modifier)) return t;
    return try_consume(TokenType::asterisk);
  }
  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    const Token* token = try_consume(TokenType::regexp);
    // After a name or a regexp the asterisk is left for try_consume_modifier, so ":id*" is a
    // repeated name. Without either it is a wildcard, so "**" is a wildcard repeated zero or more
    // times.
    if (name_token == nullptr && token == nullptr) token = try_consume(TokenType::asterisk);
    return token;
  }
  std::expected<void, PatternError> consume_required(TokenType type) {
    if (try_consume(type) == nullptr) {
      const Token& at = tokens_[index_];
      return error("invalid pattern: unexpected \"" + at.value + "\" at offset " + std::to_string(at.index));
    }
    return {};
  }
  std::string consume_text() {
    std::string result;
    while (true) {
      const Token* token = try_consume(TokenType::character);
      if (token == nullptr) token = try_consume(TokenType::escaped_character);
      if (token == nullptr) break;
      result += token->value;
    }
    return result;
  }
  std::expected<void, PatternError> maybe_add_part_from_pending_fixed_value() {
    // The gathered text is encoded in one piece, since a host or path cannot be judged character
    // by character. A second call in a row finds nothing and adds no part, so both run and
    // add_part may call this.
    if (pending_fixed_value_.empty()) return {};
    auto encoded = encode_(pending_fixed_value_);
    if (!encoded) return std::unexpected(encoded.error());
    pending_fixed_value_.clear();
    parts_.push_back({PartType::fixed_text, std::move(*encoded), PartModifier::none, "", "", ""});
    return {};
  }

  // https://urlpattern.spec.whatwg.org/#add-a-part
  std::expected<void, PatternError> add_part(const std::string& prefix, const Token* name_token,
                                             const Token* regexp_or_wildcard_token, const std::string& suffix,
                                             const Token* modifier_token) {
    PartModifier modifier = PartModifier::none;
    if (modifier_token != nullptr) {
      if (modifier_token->value == "?") modifier = PartModifier::optional;
      else if (modifier_token->value == "*") modifier = PartModifier::zero_or_more;
      else if (modifier_token->value == "+") modifier = PartModifier::one_or_more;
    }
    // Braces without a group or modifier change nothing, so their text joins the text around them:
    // "a{b}c" ends up as the single part "abc".
    if (name_token == nullptr && regexp_or_wildcard_token == nullptr && modifier == PartModifier::none) {
      pending_fixed_value_ += prefix;
      return {};
    }
    if (auto r = maybe_add_part_from_pending_fixed_value(); !r) return r;
    // With no group in the braces, the first consume_text took all the text, so the suffix is
    // empty here. "{b}?" becomes optional fixed text, and "{}?" adds no part.
    if (name_token == nullptr && regexp_or_wildcard_token == nullptr) {
      if (prefix.empty()) return {};
      auto encoded = encode_(prefix);
      if (!encoded) return std::unexpected(encoded.error());
      parts_.push_back({PartType::fixed_text, std::move(*encoded), modifier, "", "", ""});
      return {};
    }
    std::string regexp_value;
    if (regexp_or_wildcard_token == nullptr) {
      regexp_value = segment_wildcard_regexp_;
    } else if (regexp_or_wildcard_token->type == TokenType::asterisk) {
      regexp_value = kFullWildcardRegexp;
    } else {
      regexp_value = regexp_or_wildcard_token->value;
    }
    PartType type = PartType::regexp;
    // A regexp that spells out a wildcard is stored as that wildcard: "(.*)" gives the same part
    // as "*". The value is then left empty, and the generators supply the regexp from the type.
    if (regexp_value == segment_wildcard_regexp_) {
      type = PartType::segment_wildcard;
      regexp_value.clear();
    } else if (regexp_value == kFullWildcardRegexp) {
      type = PartType::full_wildcard;
      regexp_value.clear();
    }
    std::string name;
    if (name_token != nullptr) {
      name = name_token->value;
    } else if (regexp_or_wildcard_token != nullptr) {
      name = std::to_string(next_numeric_name_++);
    }
    // Fixed-text parts have an empty name, so they do not clash with a group.
    for (const Part& part : parts_) {
      if (part.name == name) return error("invalid pattern: the group name \"" + name + "\" is used twice");
    }
    auto encoded_prefix = encode_(prefix);
    if (!encoded_prefix) return std::unexpected(encoded_prefix.error());
    auto encoded_suffix = encode_(suffix);
    if (!encoded_suffix) return std::unexpected(encoded_suffix.error());
    parts_.push_back({type, std::move(regexp_value), modifier, std::move(name), std::move(*encoded_prefix),
                      std::move(*encoded_suffix)});
    return {};
  }

  std::vector<Token> tokens_;
  // Held by reference, like options_, so both must outlive the parser; parse_pattern_string builds
  // and runs it in one expression.
  const EncodingCallback& encode_;
  std::string segment_wildcard_regexp_;
  const PatternOptions& options_;
  std::vector<Part> parts_;
  std::string pending_fixed_value_;
  std::size_t index_ = 0;
  std::size_t next_numeric_name_ = 0;
};

// The signs are the same in regexp and pattern syntax, so both generators use this.
std::string_view modifier_string(PartModifier modifier) {
  switch (modifier) {
    case PartModifier::zero_or_more:
      return "*";
    case PartModifier::optional:
      return "?";
    case PartModifier::one_or_more:
      return "+";
    case PartModifier::none:
      break;
  }
  return "";
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
std::expected<std::vector<Part>, PatternError> parse_pattern_string(std::string_view input,
                                                                    const PatternOptions& options,
                                                                    const EncodingCallback& encode) {
  // Strict, so that a bad character is reported with its offset instead of reaching the parser as
  // an invalid_character token.
  auto tokens = tokenize(input, TokenizePolicy::strict);
  if (!tokens) return std::unexpected(tokens.error());
  return PatternParser(std::move(*tokens), options, encode).run();
}

// https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list
RegexAndNames generate_regex_and_names(const std::vector<Part>& parts, const PatternOptions& options) {
  // Each group part adds one name and opens one capture, in the same order, so the name at
  // position i belongs to capture i + 1. The other groups added here are non-capturing to keep
  // that so.
  RegexAndNames out;
  std::string& result = out.regex;
  // Together with the "$" at the end, this makes the regexp match the whole component and not a
  // piece of it.
  result = "^";
  const std::string segment_wildcard = generate_segment_wildcard_regexp(options);
  for (const Part& part : parts) {
    if (part.type == PartType::fixed_text) {
      if (part.modifier == PartModifier::none) {
        result += escape_regexp_string(part.value);
      } else {
        // The group makes the modifier cover the whole text: "ab" with "?" gives "(?:ab)?", not
        // "ab?".
        result += "(?:" + escape_regexp_string(part.value) + ")";
        result += modifier_string(part.modifier);
      }
      continue;
    }
    out.names.push_back(part.name);
    std::string regexp_value = part.value;
    if (part.type == PartType::segment_wildcard) {
      regexp_value = segment_wildcard;
    } else if (part.type == PartType::full_wildcard) {
      regexp_value = kFullWildcardRegexp;
    }
    if (part.prefix.empty() && part.suffix.empty()) {
      if (part.modifier == PartModifier::none || part.modifier == PartModifier::optional) {
        result += "(" + regexp_value + ")";
        result += modifier_string(part.modifier);
      } else {
        // The repetition goes inside the capture, so that it holds the whole run. The regexp "\d"
        // with "+" gives "((?:\d)+)", which captures "123" from "123"; "(\d)+" would keep just
        // "3".
        result += "((?:" + regexp_value + ")";
        result += modifier_string(part.modifier);
        result += ")";
      }
      continue;
    }
    if (part.modifier == PartModifier::none || part.modifier == PartModifier::optional) {
      // The prefix and suffix stay outside the capture but inside the optional group. With "/" as
      // prefix and delimiter, "/:id?" gives "(?:\/([^\/]+?))?", so the slash may be absent only
      // together with the id.
      result += "(?:" + escape_regexp_string(part.prefix) + "(" + regexp_value + ")" +
                escape_regexp_string(part.suffix) + ")";
      result += modifier_string(part.modifier);
      continue;
    }
    // The first value is followed by any number of suffix, prefix and value in turn, all within
    // one capture. "/:id+" therefore captures "a/b" from "/a/b": the outer slash is left out and
    // the one between the values is kept.
    result += "(?:" + escape_regexp_string(part.prefix) + "((?:" + regexp_value + ")(?:" +
              escape_regexp_string(part.suffix) + escape_regexp_string(part.prefix) + "(?:" + regexp_value +
              "))*)" + escape_regexp_string(part.suffix) + ")";
    if (part.modifier == PartModifier::zero_or_more) result += "?";
  }
  result += "$";
  return out;
}

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options) {
  std::string result;
  const std::string segment_wildcard = generate_segment_wildcard_regexp(options);
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const Part& part = parts[index];
    const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
    const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
    if (part.type == PartType::fixed_text) {
      if (part.modifier == PartModifier::none) {
        result += escape_pattern_string(part.value);
        continue;
      }
      result += "{" + escape_pattern_string(part.value) + "}";
      result += modifier_string(part.modifier);
      continue;
    }
    // Unnamed groups have numbers as names, so a leading digit tells them from named ones.
    const bool custom_name = !(part.name[0] >= '0' && part.name[0] <= '9');
    // Pattern syntax can express a suffix, or a prefix other than the one in the options, only
    // inside braces.
    bool needs_grouping = !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    // A bare ":id" would run into what follows it. Before the text "s" it would be read as ":ids",
    // so it is written "{:id}s". An unnamed group after it, such as "(b)", would be taken as the
    // regexp of "id" and not as a second group.
    if (!needs_grouping && custom_name && part.type == PartType::segment_wildcard &&
        part.modifier == PartModifier::none && next != nullptr && next->prefix.empty() && next->suffix.empty()) {
      if (next->type == PartType::fixed_text) {
        if (!next->value.empty()) {
          std::size_t length = 0;
          needs_grouping = is_valid_name_code_point(decode_utf8(next->value, 0, length), false);
        }
      } else {
        needs_grouping = next->name[0] >= '0' && next->name[0] <= '9';
      }
    }
    // Text that ends in the prefix would lend it to this group when read again. With "/" as the
    // prefix, the text "/" and a group "id" without a prefix must be written "/{:id}", since
    // "/:id" would move the slash into the group.
    if (!needs_grouping && part.prefix.empty() && previous != nullptr && previous->type == PartType::fixed_text &&
        !previous->value.empty() && !options.prefix.empty() && previous->value.ends_with(options.prefix)) {
      needs_grouping = true;
    }
    if (needs_grouping) result += "{";
    result += escape_pattern_string(part.prefix);
    if (custom_name) result += ":" + part.name;
    if (part.type == PartType::regexp) {
      // Already regexp text, so it is written unescaped.
      result += "(" + part.value + ")";
    } else if (part.type == PartType::segment_wildcard && !custom_name) {
      // An unnamed segment wildcard has no short form, so its regexp is spelled out; parsing turns
      // it back into the same type.
      result += "(" + segment_wildcard + ")";
    } else if (part.type == PartType::full_wildcard) {
      // A "*" straight after a group without a modifier would be read as that group's modifier:
      // "(b)" and then a wildcard must be "(b)(.*)", as "(b)*" would repeat the b. The long form
      // is also needed after a name, where ":x*" would repeat x.
      if (!custom_name &&
          (previous == nullptr || previous->type == PartType::fixed_text ||
           previous->modifier != PartModifier::none || needs_grouping || !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(";
        result += kFullWildcardRegexp;
        result += ")";
      }
    }
    // Inside braces the name would swallow a suffix that starts with a name character, so the
    // suffix "s" is written as "{:id\s}".
    if (part.type == PartType::segment_wildcard && custom_name && !part.suffix.empty()) {
      std::size_t length = 0;
      if (is_valid_name_code_point(decode_utf8(part.suffix, 0, length), false)) result += "\\";
    }
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    // Comes after the closing brace, so that it applies to the prefix and suffix as well.
    result += modifier_string(part.modifier);
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
std::string escape_pattern_string(std::string_view input) {
  std::string result;
  result.reserve(input.size());
  for (char c : input) {
    switch (c) {
      // These are the characters the tokenizer treats as syntax. Looking at single bytes is enough
      // for UTF-8, where all bytes of a longer sequence are 0x80 or above.
      case '+': case '*': case '?': case ':': case '{': case '}': case '(': case ')': case '\\':
        result.push_back('\\');
        break;
      default:
        break;
    }
    result.push_back(c);
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#escape-a-regexp-string
std::string escape_regexp_string(std::string_view input) {
  std::string result;
  result.reserve(input.size());
  for (char c : input) {
    switch (c) {
      case '.': case '+': case '*': case '?': case '^': case '$': case '{': case '}': case '(': case ')':
      // The slash is escaped as well, so it shows up as "\/" in the generated regexps.
      case '[': case ']': case '|': case '/': case '\\':
        result.push_back('\\');
        break;
      default:
        break;
    }
    result.push_back(c);
  }
  return result;
}

}  // namespace weburl::detail
