// The backtracking regex engine: any pattern either compiles or is refused with a message; a
// compiled one matches any subject without crashing, and matching with and without groups agrees.
// Input: pattern, a NUL byte, subject.
//
// The same bytes also drive a differential check against PCRE2: they are read as choices that
// build a pattern of the subset where ECMAScript and PCRE2 agree (literals, ".", classes, \d \w
// \s, ^ and $, alternation, groups, greedy and lazy quantifiers; no capture inside a repeated
// group, where ECMAScript resets captures on every iteration and PCRE2 keeps them; no quantifier
// over a part that can match the empty string, where ECMAScript refuses an empty iteration and
// PCRE2 takes it, so that `((?:^|.*?)*\w\w)` finds "aca" in one and "ac" in the other) and a short
// ASCII subject. Whether they match, and every group, must agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "ecma_regex.hpp"

namespace {

class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned next(unsigned range) { return at_ < size_ ? data_[at_++] % range : 0; }
  [[nodiscard]] bool done() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A piece of pattern, and whether it can match the empty string.
struct Piece {
  std::string text;
  bool nullable = false;
};

Piece alternatives(Choices& c, int depth, bool repeated);

Piece atom(Choices& c, int depth, bool repeated) {
  static const char* const kAtoms[] = {"a",    "b",      "c",   "1",   " ",   ".",  "[ab]",
                                       "[^a]", "[a-c1]", "\\d", "\\w", "\\s", "\\W"};
  const unsigned pick = c.next(16);
  if (pick < 13) return {kAtoms[pick], false};
  if (depth >= 3) return {"a", false};
  // A group; capturing only outside every repeated part.
  const bool capturing = !repeated && pick != 15;
  Piece inner = alternatives(c, depth + 1, repeated);
  return {std::string(capturing ? "(" : "(?:") + inner.text + ")", inner.nullable};
}

Piece item(Choices& c, int depth, bool repeated) {
  switch (c.next(12)) {
    case 0:
      return {"^", true};
    case 1:
      return {"$", true};
    default:
      break;
  }
  static const char* const kQuantifiers[] = {"", "", "", "*", "+", "?", "{1,2}", "{2}"};
  const std::string_view quantifier = kQuantifiers[c.next(8)];
  const bool quantified = !quantifier.empty();
  Piece piece = atom(c, depth, repeated || quantified);
  const bool lazy = quantified && c.next(3) == 0;
  // The two engines repeat a part that can match nothing differently: such a part stays unquantified.
  if (!quantified || piece.nullable) return piece;
  piece.text += quantifier;
  if (lazy) piece.text += '?';
  piece.nullable = quantifier == "*" || quantifier == "?";
  return piece;
}

Piece alternatives(Choices& c, int depth, bool repeated) {
  Piece all;
  const unsigned branches = 1 + c.next(2);
  for (unsigned b = 0; b < branches; ++b) {
    if (b > 0) all.text += '|';
    bool branch_nullable = true;
    const unsigned items = 1 + c.next(3);
    for (unsigned i = 0; i < items; ++i) {
      Piece next = item(c, depth, repeated);
      all.text += next.text;
      branch_nullable = branch_nullable && next.nullable;
    }
    all.nullable = all.nullable || branch_nullable;
  }
  return all;
}

void compare_with_pcre2(const std::uint8_t* data, std::size_t size) {
  Choices c(data, size);
  const bool ignore_case = c.next(4) == 0;
  const std::string pattern = alternatives(c, 0, false).text;
  std::string subject;
  static const char kLetters[] = "abcAB1 \n_";
  for (unsigned n = c.next(17); n > 0 && !c.done(); --n) subject += kLetters[c.next(sizeof kLetters - 1)];

  auto ours = weburl::detail::EcmaRegex::compile(pattern, ignore_case);
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* theirs = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | (ignore_case ? PCRE2_CASELESS : 0),
                                     &error, &offset, nullptr);
  if (!ours || theirs == nullptr) {
    // The subset is valid in both.
    if (ours.has_value() != (theirs != nullptr)) std::abort();
    if (theirs != nullptr) pcre2_code_free(theirs);
    return;
  }
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(theirs, nullptr);
  const int rc =
      pcre2_match(theirs, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, match, nullptr);
  std::vector<std::optional<std::string_view>> groups;
  bool over_budget = false;
  const bool matched = ours->match(subject, &groups, &over_budget);
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || over_budget) {
    // Over either engine's budget (each gives up on a different catastrophic backtrack): nothing
    // to compare.
  } else if (matched != (rc > 0)) {
    std::abort();
  } else if (matched) {
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(match);
    const std::uint32_t pairs = pcre2_get_ovector_count(match);
    if (groups.size() + 1 != pairs) std::abort();
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const PCRE2_SIZE start = vector[2 * (g + 1)];
      const PCRE2_SIZE end = vector[2 * (g + 1) + 1];
      const bool set = start != PCRE2_UNSET && static_cast<int>(g + 1) < rc;
      if (groups[g].has_value() != set) std::abort();
      if (set && (static_cast<std::size_t>(groups[g]->data() - subject.data()) != start ||
                  groups[g]->size() != end - start)) {
        std::abort();
      }
    }
  }
  pcre2_match_data_free(match);
  pcre2_code_free(theirs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t cut = input.find('\0');
  std::string_view pattern = input.substr(0, cut);
  std::string_view subject = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  for (bool ignore_case : {false, true}) {
    auto regex = weburl::detail::EcmaRegex::compile(pattern, ignore_case);
    if (!regex) {
      if (regex.error().empty()) std::abort();
      continue;
    }
    std::vector<std::optional<std::string_view>> groups;
    bool with = regex->match(subject, &groups);
    bool without = regex->match(subject, nullptr);
    if (with != without) std::abort();
    if (with && groups.size() != regex->group_count()) std::abort();
    for (const auto& group : groups) {
      // Every captured slice lies inside the subject.
      if (group && (group->data() < subject.data() ||
                    group->data() + group->size() > subject.data() + subject.size())) {
        std::abort();
      }
    }
  }
  compare_with_pcre2(data, size);
  return 0;
}
