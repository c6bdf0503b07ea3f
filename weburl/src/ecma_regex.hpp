// A small backtracking engine for the ECMAScript regular expressions of URL patterns, in Unicode
// mode, for builds without PCRE2 (Windows). It reads code points (UTF-8 in, UTF-8 out), and
// runs a compiled program on an explicit backtracking stack, so neither a long subject nor a
// hostile pattern can exhaust the thread's stack; a step budget bounds the time of one match.
//
// Read: literals and escapes (\d \D \w \W \s \S \b \B, \n \r \t \v \f \0, \cX, \xHH, \uHHHH,
// \u{H...}, identity escapes of syntax characters), ".", classes with ranges and negation, groups
// (capturing, named, non-capturing), lookahead, alternation, the greedy and lazy quantifiers
// * + ? {n} {n,} {n,m}, ^ and $, back references \1..\9. Refused with an error: lookbehind,
// Unicode property escapes (\p{...}), named back references. Case-insensitive matching folds
// ASCII letters only (URL components hold non-ASCII text percent-encoded).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace weburl::detail {

class EcmaRegex {
 public:
  static std::expected<EcmaRegex, std::string> compile(std::string_view pattern, bool ignore_case);

  // Searches `subject` (the pattern anchors itself with ^ and $ where it wants to). On a match,
  // fills `groups` (when given) with the capture groups 1..n; a group that took no part is nullopt.
  // A match that exceeds the step budget counts as no match (and sets `over_budget`, when given).
  bool match(std::string_view subject, std::vector<std::optional<std::string_view>>* groups,
             bool* over_budget = nullptr) const;

  [[nodiscard]] std::size_t group_count() const { return groups_; }

  struct Range {
    char32_t first, last;
  };
  struct Instruction {
    enum class Op : std::uint8_t {
      match,      // success
      character,  // one code point equal to `a`
      any,        // any code point but a line terminator
      set,        // a code point in (or, with `negated`, out of) sets[a]
      split,      // try `a` first, then `b`
      jump,       // continue at `a`
      save,       // slot `a` = position
      assert_begin,
      assert_end,
      word_boundary,   // `negated`: \B
      back_reference,  // group `a`
      lookahead,  // the sub-program at `a` (ending in match) must (or, `negated`, must not) match here; then
                  // `b`
      mark,       // register `a` = position (loop entry)
      progress,   // fail unless position > register `a` (an empty iteration ends a loop)
    };
    Instruction(Op o, bool n = false, std::uint32_t first = 0, std::uint32_t second = 0)
        : op(o), negated(n), a(first), b(second) {}
    Op op;
    bool negated = false;
    std::uint32_t a = 0, b = 0;
  };
  struct CharSet {
    std::vector<Range> ranges;  // sorted, merged
  };

 private:
  bool run(const std::vector<char32_t>& text, std::size_t start_pc, std::size_t start,
           std::vector<std::size_t>& slots, std::vector<std::size_t>& registers, std::size_t& steps,
           int depth, std::size_t* end) const;

  std::vector<Instruction> program_;
  std::vector<CharSet> sets_;
  std::size_t groups_ = 0;
  std::size_t registers_ = 0;
  bool ignore_case_ = false;
};

}  // namespace weburl::detail
