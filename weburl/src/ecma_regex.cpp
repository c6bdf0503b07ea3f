/*
 * Compiles an ECMAScript-style regular expression into a small instruction program and runs it
 * with a backtracking matcher over code points. The pattern is parsed by recursive descent into a
 * Node tree, while character sets go into a side table that nodes and instructions refer to by
 * index. Compiler flattens the tree into instructions with patched jump targets, and compile()
 * closes the program with a final match. match() decodes the subject, tries the program from
 * successive start positions through run(), and turns code point positions back into byte ranges.
 * One step counter spans the start positions and lookaheads, which bounds the whole search.
 */
#include "ecma_regex.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include "utf8.hpp"

namespace weburl::detail {
namespace {

using Range = EcmaRegex::Range;
using Instruction = EcmaRegex::Instruction;
using Op = Instruction::Op;

// Stands for a quantifier without an upper limit. number() stops one below it, so a written count
// cannot be mistaken for it.
constexpr std::uint32_t kUnbounded = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMaxNesting = 64;
// Counted repeats copy their body, so "(?:a{1000}){1000}" would grow to a million instructions
// without this cap.
constexpr std::size_t kMaxProgram = 100000;
// Instructions one match() call may execute over its start positions and lookaheads together,
// since backtracking can take exponential time.
constexpr std::size_t kStepBudget = 1000000;
constexpr std::size_t kUnset = std::numeric_limits<std::size_t>::max();

// UTF-8 to code points; a byte that starts no valid sequence reads as U+FFFD. `offsets` gets each
// code point's byte offset, and one more for the end.
std::vector<char32_t> decode(std::string_view text, std::vector<std::size_t>* offsets) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (offsets != nullptr) offsets->push_back(i);
    std::size_t length = 0;
    out.push_back(decode_utf8(text, i, length));
    i += length;
  }
  if (offsets != nullptr) offsets->push_back(text.size());
  return out;
}

// Folds ASCII letters and leaves other code points alone, so case still matters for letters such
// as "É".
char32_t fold(char32_t c) {
  return c >= 'A' && c <= 'Z' ? c + 32 : c;
}
bool is_word(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool is_line_terminator(char32_t c) {
  return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

// Sorts ranges by start and joins those that overlap or touch: a-c and d-f become a-f. in_set()
// uses a binary search and complement() makes a single walk, and both need this sorted, disjoint
// form.
std::vector<Range> normalize(std::vector<Range> ranges) {
  std::sort(ranges.begin(), ranges.end(), [](Range x, Range y) { return x.first < y.first; });
  std::vector<Range> out;
  for (Range r : ranges) {
    if (!out.empty() && r.first <= out.back().last + 1) {
      out.back().last = std::max(out.back().last, r.last);
    } else {
      out.push_back(r);
    }
  }
  return out;
}

// Collects the gaps between the ranges up to 0x10FFFF; next is the first code point not yet
// covered. For 0-9 the result is 0 to 0x2F and 0x3A to 0x10FFFF.
std::vector<Range> complement(const std::vector<Range>& sorted) {
  std::vector<Range> out;
  char32_t next = 0;
  for (Range r : sorted) {
    if (r.first > next) out.push_back({next, r.first - 1});
    next = r.last + 1;
  }
  if (next <= 0x10FFFF) out.push_back({next, 0x10FFFF});
  return out;
}

// An upper-case letter gives the complement as plain ranges rather than a negated flag, so that
// "\D" can be merged with the other members of a class such as "[\Dx]".
std::vector<Range> class_escape_ranges(char32_t letter) {
  std::vector<Range> ranges;
  switch (fold(letter)) {
    case 'd':
      ranges = {{'0', '9'}};
      break;
    case 'w':
      ranges = {{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}};
      break;
    default:  // 's'
      ranges = {{'\t', '\r'},     {' ', ' '},       {0xA0, 0xA0},     {0x1680, 0x1680}, {0x2000, 0x200A},
                {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};
      break;
  }
  return letter >= 'A' && letter <= 'Z' ? complement(normalize(ranges)) : ranges;
}

// One parsed construct, where kind decides which of the other fields mean something. A group, look
// or repeat holds one child; an alternation or sequence holds a list.
struct Node {
  enum class Kind : std::uint8_t {
    empty,
    character,
    any,
    set,
    group,
    look,
    alternation,
    sequence,
    repeat,
    begin,
    end,
    word_boundary,
    back_reference
  };
  Node() = default;
  explicit Node(Kind k) : kind(k) {}
  Kind kind = Kind::empty;
  char32_t character = 0;
  std::uint32_t index = 0;  // set index, group number (1-based), back-reference number
  bool negated = false;     // set, look, word boundary
  bool capturing = false;   // group
  bool greedy = true;       // repeat
  std::uint32_t min = 0, max = 0;
  std::vector<Node> children;
};

// Descends from disjunction() through sequence() and term() to atom(), which comes back to
// disjunction() for groups. A failure is kept in error_ rather than thrown, and parse() reports it
// at the end.
class Parser {
 public:
  Parser(std::vector<char32_t> pattern, std::vector<EcmaRegex::CharSet>& sets)
      : p_(std::move(pattern)), sets_(&sets) {}

  // Back references are checked once the whole pattern is read, because a reference may come
  // before its group, as in "\1(a)". The check also keeps the slot lookups in run() within range.
  std::expected<Node, std::string> parse() {
    Node root = disjunction();
    if (error_.empty() && i_ < p_.size()) error_ = p_[i_] == ')' ? "unmatched ')'" : "unexpected character";
    if (error_.empty() && max_reference_ > groups_) error_ = "back reference to a group that does not exist";
    if (!error_.empty()) return std::unexpected(error_);
    return root;
  }
  [[nodiscard]] std::uint32_t groups() const { return groups_; }

 private:
  bool at(char32_t c) const { return i_ < p_.size() && p_[i_] == c; }
  bool eat(char32_t c) {
    if (!at(c)) return false;
    ++i_;
    return true;
  }
  // Keeps the first message and moves to the end of the pattern, so the callers' loops stop and
  // later failures do not hide the cause.
  void fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    i_ = p_.size();
  }

  Node disjunction() {
    // Limits recursion both here and in Compiler::emit(), which follows the nesting of the same
    // tree.
    if (++depth_ > kMaxNesting) {
      fail("groups nest too deeply");
      return {};
    }
    Node alternation{Node::Kind::alternation};
    alternation.children.push_back(sequence());
    while (error_.empty() && eat('|')) alternation.children.push_back(sequence());
    --depth_;
    if (alternation.children.size() == 1) return std::move(alternation.children.front());
    return alternation;
  }

  Node sequence() {
    Node seq{Node::Kind::sequence};
    while (error_.empty() && i_ < p_.size() && !at('|') && !at(')')) seq.children.push_back(term());
    return seq;
  }

  Node term() {
    char32_t c = p_[i_];
    // Anchors, word boundaries and lookaheads return without trying for a quantifier, so in "^*"
    // the "*" reaches atom() as the next term and fails with "nothing to repeat".
    if (c == '^' || c == '$') {
      ++i_;
      return Node{c == '^' ? Node::Kind::begin : Node::Kind::end};
    }
    if (c == '\\' && i_ + 1 < p_.size() && (p_[i_ + 1] == 'b' || p_[i_ + 1] == 'B')) {
      Node node{Node::Kind::word_boundary};
      node.negated = p_[i_ + 1] == 'B';
      i_ += 2;
      return node;
    }
    if (c == '(' && i_ + 2 < p_.size() && p_[i_ + 1] == '?' && (p_[i_ + 2] == '=' || p_[i_ + 2] == '!')) {
      Node look{Node::Kind::look};
      look.negated = p_[i_ + 2] == '!';
      i_ += 3;
      look.children.push_back(disjunction());
      if (!eat(')')) fail("unterminated group");
      return look;  // no quantifier on a lookahead in Unicode mode
    }
    Node atom_node = atom();
    return quantified(std::move(atom_node));
  }

  Node quantified(Node node) {
    if (!error_.empty() || i_ >= p_.size()) return node;
    std::uint32_t min = 0;
    std::uint32_t max = 0;
    char32_t c = p_[i_];
    if (c == '*') {
      min = 0, max = kUnbounded;
    } else if (c == '+') {
      min = 1, max = kUnbounded;
    } else if (c == '?') {
      min = 0, max = 1;
    } else if (c == '{') {
      std::size_t save = i_;
      ++i_;
      // A "{" must open a full quantifier: "{2}" gives 2 to 2, "{2,}" gives 2 to unbounded,
      // "{2,5}" gives 2 to 5, and "{,5}" fails because it has no first number.
      auto first = number();
      if (!first) {
        i_ = save;
        fail("lone '{'");
        return node;
      }
      min = max = *first;
      if (eat(',')) {
        max = kUnbounded;
        if (auto second = number()) max = *second;
      }
      if (!at('}')) {
        fail("incomplete quantifier");
        return node;
      }
      if (max < min) {
        fail("numbers out of order in quantifier");
        return node;
      }
    } else {
      return node;
    }
    ++i_;
    Node repeat{Node::Kind::repeat};
    repeat.min = min;
    repeat.max = max;
    repeat.greedy = !eat('?');
    repeat.children.push_back(std::move(node));
    return repeat;
  }

  std::optional<std::uint32_t> number() {
    std::uint64_t value = 0;
    std::size_t start = i_;
    while (i_ < p_.size() && p_[i_] >= '0' && p_[i_] <= '9') {
      // Long digit strings settle at kUnbounded - 1 instead of wrapping; the 64-bit value leaves
      // room for the multiplication by ten before the cap applies.
      value = std::min<std::uint64_t>(value * 10 + (p_[i_] - '0'), kUnbounded - 1);
      ++i_;
    }
    if (i_ == start) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }

  Node atom() {
    char32_t c = p_[i_];
    switch (c) {
      case '.':
        ++i_;
        return Node{Node::Kind::any};
      case '(':
        return group();
      case '[':
        return character_class();
      case '\\':
        return atom_escape();
      case '*':
      case '+':
      case '?':
      case '{':
        fail("nothing to repeat");
        return {};
      case ']':
      case '}':
        fail("lone quantifier bracket");
        return {};
      default:
        ++i_;
        return literal(c);
    }
  }

  Node literal(char32_t c) {
    Node node{Node::Kind::character};
    node.character = c;
    return node;
  }

  Node group() {
    ++i_;  // (
    Node node{Node::Kind::group};
    if (eat('?')) {
      if (eat(':')) {
        node.capturing = false;
      } else if (at('<') && i_ + 1 < p_.size() && (p_[i_ + 1] == '=' || p_[i_ + 1] == '!')) {
        // Tested before the named form, since both start with "(?<".
        fail("lookbehind is not supported");
        return {};
      } else if (eat('<')) {
        std::size_t start = i_;
        while (i_ < p_.size() && p_[i_] != '>') ++i_;
        if (i_ == start || !eat('>')) {
          fail("invalid group name");
          return {};
        }
        node.capturing = true;
      } else {
        fail("invalid group");
        return {};
      }
    } else {
      node.capturing = true;
    }
    // Numbered before the body is parsed, so groups count by opening parenthesis: in "((a)b)" the
    // outer group is 1 and "(a)" is 2.
    if (node.capturing) node.index = ++groups_;
    node.children.push_back(disjunction());
    if (!eat(')')) fail("unterminated group");
    return node;
  }

  // An escape that stands for one code point, shared by atoms and classes; nullopt (with the
  // position unchanged) when the escape is something else.
  std::optional<char32_t> character_escape(bool in_class) {
    char32_t c = p_[i_];
    auto hex = [&](std::size_t count) -> std::optional<char32_t> {
      char32_t value = 0;
      for (std::size_t k = 0; k < count; ++k) {
        if (i_ + k >= p_.size()) return std::nullopt;
        char32_t d = p_[i_ + k];
        int digit = d >= '0' && d <= '9'   ? int(d - '0')
                    : d >= 'a' && d <= 'f' ? int(d - 'a' + 10)
                    : d >= 'A' && d <= 'F' ? int(d - 'A' + 10)
                                           : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<char32_t>(digit);
      }
      i_ += count;
      return value;
    };
    switch (c) {
      case 'n':
        ++i_;
        return U'\n';
      case 'r':
        ++i_;
        return U'\r';
      case 't':
        ++i_;
        return U'\t';
      case 'v':
        ++i_;
        return U'\v';
      case 'f':
        ++i_;
        return U'\f';
      case '0':
        if (i_ + 1 < p_.size() && p_[i_ + 1] >= '0' && p_[i_ + 1] <= '9') return std::nullopt;
        ++i_;
        return U'\0';
      case 'c':
        if (i_ + 1 < p_.size() && ((p_[i_ + 1] | 0x20) >= 'a' && (p_[i_ + 1] | 0x20) <= 'z')) {
          char32_t letter = p_[i_ + 1];
          i_ += 2;
          // The remainder by 32 gives the control code for either case: "A" is 65 and "a" is 97,
          // and both give 1.
          return letter % 32;
        }
        return std::nullopt;
      case 'x': {
        ++i_;
        if (auto value = hex(2)) return value;
        --i_;
        return std::nullopt;
      }
      case 'u': {
        ++i_;
        if (eat('{')) {
          std::size_t start = i_;
          char32_t value = 0;
          while (i_ < p_.size() && p_[i_] != '}') {
            auto digit = hex(1);
            // start lies just after "u{", so start - 2 puts i_ back on the "u". Testing value
            // before it is multiplied keeps it within 32 bits however many digits follow.
            if (!digit || value > 0x10FFFF) {
              i_ = start - 2;
              return std::nullopt;
            }
            value = value * 16 + *digit;
          }
          if (i_ == start || !eat('}') || value > 0x10FFFF) {
            i_ = start - 2;
            return std::nullopt;
          }
          return value;
        }
        auto unit = hex(4);
        if (!unit) {
          --i_;
          return std::nullopt;
        }
        // A surrogate pair written as two escapes is one code point.
        if (*unit >= 0xD800 && *unit <= 0xDBFF && i_ + 1 < p_.size() && p_[i_] == '\\' && p_[i_ + 1] == 'u') {
          std::size_t save = i_;
          i_ += 2;
          auto low = hex(4);
          if (low && *low >= 0xDC00 && *low <= 0xDFFF)
            return 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
          i_ = save;
        }
        return *unit;
      }
      default:
        break;
    }
    // Identity escapes: the syntax characters and "/", and "-" inside a class.
    static constexpr std::u32string_view kSyntax = U"^$\\.*+?()[]{}|/";
    if (kSyntax.find(c) != std::u32string_view::npos || (in_class && c == '-')) {
      ++i_;
      return c;
    }
    return std::nullopt;
  }

  Node atom_escape() {
    ++i_;  // backslash
    if (i_ >= p_.size()) {
      fail("\\ at end of pattern");
      return {};
    }
    char32_t c = p_[i_];
    if (c == 'd' || c == 'D' || c == 'w' || c == 'W' || c == 's' || c == 'S') {
      ++i_;
      return set_node(class_escape_ranges(c), false);
    }
    if (c >= '1' && c <= '9') {
      // number() cannot come back empty here, as c is a digit. It takes the whole run of digits,
      // so "\12" is group 12 and not group 1 followed by "2".
      auto n = number();
      Node node{Node::Kind::back_reference};
      node.index = *n;
      max_reference_ = std::max(max_reference_, *n);
      return node;
    }
    if (c == 'p' || c == 'P') {
      fail("Unicode property escapes are not supported");
      return {};
    }
    if (c == 'k') {
      fail("named back references are not supported");
      return {};
    }
    if (auto value = character_escape(false)) return literal(*value);
    fail("invalid escape");
    return {};
  }

  Node set_node(std::vector<Range> ranges, bool negated) {
    Node node{Node::Kind::set};
    node.negated = negated;
    node.index = static_cast<std::uint32_t>(sets_->size());
    sets_->push_back({normalize(std::move(ranges))});
    return node;
  }

  Node character_class() {
    ++i_;  // [
    bool negated = eat('^');
    std::vector<Range> ranges;
    // One class atom: a code point, or (for \d and friends) a set of ranges.
    auto class_atom = [&](std::vector<Range>* set) -> std::optional<char32_t> {
      if (i_ >= p_.size()) return std::nullopt;
      char32_t c = p_[i_];
      if (c != '\\') {
        ++i_;
        return c;
      }
      ++i_;
      if (i_ >= p_.size()) return std::nullopt;
      c = p_[i_];
      if (c == 'd' || c == 'D' || c == 'w' || c == 'W' || c == 's' || c == 'S') {
        ++i_;
        *set = class_escape_ranges(c);
        return std::nullopt;
      }
      if (c == 'b') {
        ++i_;
        return U'\b';
      }
      if (c == 'p' || c == 'P') {
        fail("Unicode property escapes are not supported");
        return std::nullopt;
      }
      if (auto value = character_escape(true)) return value;
      fail("invalid escape in class");
      return std::nullopt;
    };
    while (error_.empty() && i_ < p_.size() && !at(']')) {
      std::vector<Range> set;
      // No value means an error, a set escape or the end of input; error_ tells the first apart,
      // and a filled set the second.
      auto first = class_atom(&set);
      if (!error_.empty()) break;
      if (!first) {
        if (set.empty()) break;  // end of input
        // A "-" forms a range unless it comes last, so "[\d-x]" fails while "[\d-]" takes the "-"
        // as a plain member.
        if (at('-') && i_ + 1 < p_.size() && p_[i_ + 1] != ']') {
          fail("a class escape cannot bound a range");
          break;
        }
        ranges.insert(ranges.end(), set.begin(), set.end());
        continue;
      }
      if (at('-') && i_ + 1 < p_.size() && p_[i_ + 1] != ']') {
        ++i_;
        std::vector<Range> other;
        auto last = class_atom(&other);
        if (!error_.empty()) break;
        if (!last) {
          fail("a class escape cannot bound a range");
          break;
        }
        if (*last < *first) {
          fail("range out of order in character class");
          break;
        }
        ranges.push_back({*first, *last});
      } else {
        ranges.push_back({*first, *first});
      }
    }
    if (!error_.empty()) return {};
    if (!eat(']')) {
      fail("unterminated character class");
      return {};
    }
    // "[]" yields no ranges and matches nothing; negated, "[^]" matches any code point, line
    // terminators included.
    return set_node(std::move(ranges), negated);
  }

  std::vector<char32_t> p_;
  std::size_t i_ = 0;
  std::size_t depth_ = 0;
  std::uint32_t groups_ = 0;
  std::uint32_t max_reference_ = 0;
  std::string error_;
  std::vector<EcmaRegex::CharSet>* sets_;
};

// Turns the tree into a flat program by recursion over its nodes. A node's code falls through to
// whatever is emitted after it, and forward targets are patched once they are known.
class Compiler {
 public:
  Compiler(std::vector<Instruction>& program, std::vector<EcmaRegex::CharSet>& sets, bool ignore_case)
      : program_(&program), sets_(&sets), ignore_case_(ignore_case) {}

  bool emit(const Node& node) {
    // False means the program has grown too large, and callers pass it up at once. The test is
    // made on entry, so the last additions can overshoot and compile() checks the size again.
    if (program_->size() > kMaxProgram) return false;
    switch (node.kind) {
      case Node::Kind::empty:
        return true;
      case Node::Kind::character:
        // Op::character compares exactly, so an ASCII letter becomes a set of its two cases, upper
        // case first to keep the ranges sorted.
        if (ignore_case_ && fold(node.character) >= 'a' && fold(node.character) <= 'z') {
          char32_t lower = fold(node.character);
          std::uint32_t index = static_cast<std::uint32_t>(sets_->size());
          sets_->push_back({{{lower - 32, lower - 32}, {lower, lower}}});
          add({Op::set, false, index});
        } else {
          add({Op::character, false, node.character});
        }
        return true;
      case Node::Kind::any:
        add({Op::any});
        return true;
      case Node::Kind::set:
        // Folding changes the set itself while negation is applied later in run(), so "[^a]"
        // excludes both "a" and "A". A body copied by a repeat folds the same set again, which
        // leaves it unchanged.
        if (ignore_case_) fold_set((*sets_)[node.index]);
        add({Op::set, node.negated, node.index});
        return true;
      case Node::Kind::group:
        // Group g keeps its start in slot 2g and its end in slot 2g + 1; slots 0 and 1 stay
        // unused.
        if (node.capturing) add({Op::save, false, 2 * node.index});
        if (!emit(node.children.front())) return false;
        if (node.capturing) add({Op::save, false, 2 * node.index + 1});
        return true;
      case Node::Kind::look: {
        // Field a is the start of the body and b the instruction after it. The body ends in its
        // own match so that the nested run() stops there.
        std::size_t at = add({Op::lookahead, node.negated, 0});
        (*program_)[at].a = static_cast<std::uint32_t>(program_->size());
        if (!emit(node.children.front())) return false;
        add({Op::match});
        (*program_)[at].b = static_cast<std::uint32_t>(program_->size());
        return true;
      }
      case Node::Kind::alternation: {
        // "a|b" becomes 0 split to 1 or 3, 1 character a, 2 jump to 4, 3 character b. The split
        // prefers its first target, so earlier alternatives are tried first.
        std::vector<std::size_t> exits;
        for (std::size_t k = 0; k < node.children.size(); ++k) {
          std::size_t split = 0;
          bool last = k + 1 == node.children.size();
          if (!last) split = add({Op::split});
          if (!last) (*program_)[split].a = here();
          if (!emit(node.children[k])) return false;
          if (!last) {
            exits.push_back(add({Op::jump}));
            (*program_)[split].b = here();
          }
        }
        for (std::size_t exit : exits) (*program_)[exit].a = here();
        return true;
      }
      case Node::Kind::sequence:
        for (const Node& child : node.children) {
          if (!emit(child)) return false;
        }
        return true;
      case Node::Kind::repeat:
        return emit_repeat(node);
      case Node::Kind::begin:
        add({Op::assert_begin});
        return true;
      case Node::Kind::end:
        add({Op::assert_end});
        return true;
      case Node::Kind::word_boundary:
        add({Op::word_boundary, node.negated});
        return true;
      case Node::Kind::back_reference:
        add({Op::back_reference, false, node.index});
        return true;
    }
    return true;
  }

  std::size_t registers() const { return registers_; }

 private:
  std::uint32_t here() const { return static_cast<std::uint32_t>(program_->size()); }
  std::size_t add(Instruction instruction) {
    program_->push_back(instruction);
    return program_->size() - 1;
  }

  bool emit_repeat(const Node& node) {
    const Node& body = node.children.front();
    // The required copies, then the optional ones: a loop for an unbounded maximum.
    for (std::uint32_t k = 0; k < node.min; ++k) {
      if (!emit(body)) return false;
    }
    if (node.max == kUnbounded) {
      // "a*" becomes 0 split to 1 or 5, 1 mark, 2 character a, 3 progress, 4 jump to 0. Without
      // the progress check, a body that can match empty text, as in "(?:a?)*", would circle at one
      // position until the step budget ran out.
      auto reg = static_cast<std::uint32_t>(registers_++);
      std::size_t loop = add({Op::split});
      std::size_t body_start = add({Op::mark, false, reg});
      if (!emit(body)) return false;
      add({Op::progress, false, reg});
      add({Op::jump, false, static_cast<std::uint32_t>(loop)});
      auto exit = here();
      (*program_)[loop].a = node.greedy ? static_cast<std::uint32_t>(body_start) : exit;
      (*program_)[loop].b = node.greedy ? exit : static_cast<std::uint32_t>(body_start);
      return true;
    }
    // Each optional copy, like an iteration of the loop above, fails when it matches empty text
    // (RepeatMatcher: "if min = 0 and y's endIndex = x's endIndex, return failure"), so a group in
    // it that could only match empty text stays undefined.
    std::vector<std::size_t> splits;
    // The copies can share one register because each marks it again on entry; repeats nested in
    // the body take their own.
    const auto reg = static_cast<std::uint32_t>(registers_++);
    // "a{2,4}" adds two optional copies after the two required ones. Their splits lead to the same
    // exit, so leaving early skips the rest.
    for (std::uint32_t k = node.min; k < node.max; ++k) {
      splits.push_back(add({Op::split}));
      auto body_start = here();
      add({Op::mark, false, reg});
      if (!emit(body)) return false;
      add({Op::progress, false, reg});
      (*program_)[splits.back()].a = body_start;  // patched below for lazy repeats
    }
    auto exit = here();
    for (std::size_t split : splits) {
      Instruction& s = (*program_)[split];
      std::uint32_t into = s.a;
      s.a = node.greedy ? into : exit;
      s.b = node.greedy ? exit : into;
    }
    return true;
  }

  static void fold_set(EcmaRegex::CharSet& set) {
    std::vector<Range> extra;
    for (Range r : set.ranges) {
      // Adds the other case of the ASCII letters in a range: "X-c" holds X-Z and a-c, so x-z and
      // A-C are added.
      for (auto [from, to, shift] : {std::tuple<char32_t, char32_t, int>{'a', 'z', -32}, {'A', 'Z', 32}}) {
        char32_t lo = std::max(r.first, from);
        char32_t hi = std::min(r.last, to);
        if (lo <= hi) extra.push_back({static_cast<char32_t>(lo + shift), static_cast<char32_t>(hi + shift)});
      }
    }
    set.ranges.insert(set.ranges.end(), extra.begin(), extra.end());
    set.ranges = normalize(std::move(set.ranges));
  }

  std::vector<Instruction>* program_;
  std::vector<EcmaRegex::CharSet>* sets_;
  bool ignore_case_;
  std::size_t registers_ = 0;
};

bool in_set(const EcmaRegex::CharSet& set, char32_t c) {
  // Finds the first range that starts after c. The one before it is the last to start at or below
  // c, and as the ranges are disjoint, no other can hold c.
  auto it = std::upper_bound(set.ranges.begin(), set.ranges.end(), c,
                             [](char32_t v, Range r) { return v < r.first; });
  return it != set.ranges.begin() && c <= std::prev(it)->last;
}

}  // namespace

std::expected<EcmaRegex, std::string> EcmaRegex::compile(std::string_view pattern, bool ignore_case) {
  EcmaRegex regex;
  regex.ignore_case_ = ignore_case;
  Parser parser(decode(pattern, nullptr), regex.sets_);
  auto root = parser.parse();
  if (!root) return std::unexpected(root.error());
  regex.groups_ = parser.groups();
  Compiler compiler(regex.program_, regex.sets_, ignore_case);
  if (!compiler.emit(*root) || regex.program_.size() > kMaxProgram) {
    return std::unexpected(std::string("the regular expression is too large"));
  }
  regex.program_.push_back({Op::match});
  regex.registers_ = compiler.registers();
  return regex;
}

// Runs the program from start_pc at one position until a match instruction is reached or no branch
// is left. False can also mean that the step budget ran out; callers tell the two apart by looking
// at steps.
bool EcmaRegex::run(const std::vector<char32_t>& text, std::size_t start_pc, std::size_t start,
                    std::vector<std::size_t>& slots, std::vector<std::size_t>& registers, std::size_t& steps,
                    int depth, std::size_t* end) const {
  // The backtracking stack: branches to resume, and the old values of slots and registers to put
  // back on the way to them.
  struct Frame {
    enum class Kind : std::uint8_t { branch, slot, reg } kind;
    std::size_t index;  // pc, slot or register
    std::size_t value;  // position
  };
  std::vector<Frame> stack;
  std::size_t pc = start_pc;
  std::size_t pos = start;
  const std::size_t n = text.size();
  auto equal = [&](char32_t x, char32_t y) { return x == y || (ignore_case_ && fold(x) == fold(y)); };
  for (;;) {
    bool ok = true;
    if (++steps > kStepBudget) return false;
    const Instruction& in = program_[pc];
    switch (in.op) {
      case Op::match:
        *end = pos;
        return true;
      case Op::character:
        ok = pos < n && text[pos] == in.a;
        if (ok) ++pos, ++pc;
        break;
      case Op::any:
        ok = pos < n && !is_line_terminator(text[pos]);
        if (ok) ++pos, ++pc;
        break;
      case Op::set:
        ok = pos < n && in_set(sets_[in.a], text[pos]) != in.negated;
        if (ok) ++pos, ++pc;
        break;
      case Op::split:
        // Target a is taken first and b is kept with the current position for later. The order of
        // the two is what makes a repeat greedy or lazy.
        stack.push_back({Frame::Kind::branch, in.b, pos});
        pc = in.a;
        break;
      case Op::jump:
        pc = in.a;
        break;
      case Op::save:
        stack.push_back({Frame::Kind::slot, in.a, slots[in.a]});
        slots[in.a] = pos;
        ++pc;
        break;
      case Op::assert_begin:
        // Anchors hold at the ends of the whole text; line breaks inside it do not count.
        ok = pos == 0;
        ++pc;
        break;
      case Op::assert_end:
        ok = pos == n;
        ++pc;
        break;
      case Op::word_boundary: {
        bool before = pos > 0 && is_word(text[pos - 1]);
        bool after = pos < n && is_word(text[pos]);
        ok = (before != after) != in.negated;
        ++pc;
        break;
      }
      case Op::back_reference: {
        std::size_t from = slots[2 * in.a];
        std::size_t to = slots[2 * in.a + 1];
        // A group that has not taken part, or is still open, matches empty text, so ok stays true
        // and pos does not move.
        if (from != kUnset && to != kUnset && to >= from) {
          std::size_t length = to - from;
          ok = pos + length <= n;
          for (std::size_t k = 0; ok && k < length; ++k) ok = equal(text[from + k], text[pos + k]);
          if (ok) pos += length;
        }
        ++pc;
        break;
      }
      case Op::lookahead: {
        if (depth > static_cast<int>(kMaxNesting)) return false;
        // The inner run works on copies, so a failed or negative lookahead leaves no captures
        // behind. Its end position is dropped and pos stays put, as a lookahead consumes nothing.
        std::vector<std::size_t> inner_slots = slots;
        std::vector<std::size_t> inner_registers = registers;
        std::size_t ignored = 0;
        bool found = run(text, in.a, pos, inner_slots, inner_registers, steps, depth + 1, &ignored);
        // This must come before negation is applied: otherwise running out of budget would look
        // like a failed body and make a negative lookahead succeed.
        if (steps > kStepBudget) return false;
        ok = found != in.negated;
        if (ok && found) {
          // Captures made inside a positive lookahead stay.
          for (std::size_t k = 0; k < slots.size(); ++k) {
            // Changes go through the stack, so backtracking past the lookahead restores the
            // earlier captures. The inner run's own branches are gone by now, so the lookahead is
            // not resumed to find other captures.
            if (inner_slots[k] != slots[k]) {
              stack.push_back({Frame::Kind::slot, k, slots[k]});
              slots[k] = inner_slots[k];
            }
          }
        }
        pc = in.b;
        break;
      }
      case Op::mark:
        stack.push_back({Frame::Kind::reg, in.a, registers[in.a]});
        registers[in.a] = pos;
        ++pc;
        break;
      case Op::progress:
        // Fails an iteration that consumed nothing since its mark, which sends the matcher back to
        // an earlier branch such as the loop's exit.
        ok = pos > registers[in.a];
        ++pc;
        break;
    }
    if (ok) continue;
    // Back to the latest branch, undoing what was set since.
    for (;;) {
      if (stack.empty()) return false;
      Frame frame = stack.back();
      stack.pop_back();
      if (frame.kind == Frame::Kind::slot) {
        slots[frame.index] = frame.value;
      } else if (frame.kind == Frame::Kind::reg) {
        registers[frame.index] = frame.value;
      } else {
        pc = frame.index;
        pos = frame.value;
        break;
      }
    }
  }
}

// Finds the leftmost match, so a pattern that must cover the whole subject needs its own "^" and
// "$". The views put into groups point into subject, which must outlive them, and groups is left
// untouched when nothing matches.
bool EcmaRegex::match(std::string_view subject, std::vector<std::optional<std::string_view>>* groups,
                      bool* over_budget) const {
  if (over_budget != nullptr) *over_budget = false;
  std::vector<std::size_t> offsets;
  const std::vector<char32_t> text = decode(subject, &offsets);
  std::vector<std::size_t> slots(2 * (groups_ + 1), kUnset);
  std::vector<std::size_t> registers(registers_, kUnset);
  std::size_t steps = 0;
  // The position after the last code point is tried too, so an empty match at the end, or in an
  // empty subject, is found.
  for (std::size_t start = 0; start <= text.size(); ++start) {
    std::fill(slots.begin(), slots.end(), kUnset);
    std::size_t end = 0;
    if (run(text, 0, start, slots, registers, steps, 0, &end)) {
      if (groups != nullptr) {
        groups->clear();
        // Group g goes to entry g - 1. offsets turns code points into bytes: for "é/x" it holds 0,
        // 2, 3, 4, so slots 2 and 3 give the one byte at 3, "x".
        for (std::size_t g = 1; g <= groups_; ++g) {
          std::size_t from = slots[2 * g];
          std::size_t to = slots[2 * g + 1];
          if (from == kUnset || to == kUnset || to < from) {
            groups->emplace_back(std::nullopt);
          } else {
            groups->emplace_back(subject.substr(offsets[from], offsets[to] - offsets[from]));
          }
        }
      }
      return true;
    }
    // The counter is not reset between starts, so once it is over the limit later starts would
    // stop at once. over_budget lets the caller tell this from a real mismatch.
    if (steps > kStepBudget) {
      if (over_budget != nullptr) *over_budget = true;
      return false;
    }
  }
  return false;
}

}  // namespace weburl::detail
