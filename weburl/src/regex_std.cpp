// The regular-expression engine behind URL patterns on Windows, where PCRE2 is not available to
// the cross build: the standard library's ECMAScript grammar. It works on bytes, not code points:
// the generated pattern shapes (fixed text, segment wildcards, ".*") and ASCII custom groups
// behave as the standard says; "\u{...}" escapes, "\p{...}" classes and the "v" flag's class
// operations are refused with an error. The engine recurses (per nesting level when compiling, per
// subject character when matching), so deeply nested patterns are refused and subjects longer than
// kMaxSubject never match a custom group; failures inside the engine count as no match, and no
// exception leaves this file.
#include <windows.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "regex.hpp"

namespace weburl::detail {
namespace {

constexpr std::size_t kMaxNesting = 64;
constexpr std::size_t kMaxSubject = 2048;

// In Unicode mode ECMAScript refuses identity escapes of letters and digits that name nothing
// ("\\m"), which the standard library would read as the letter itself.
bool has_unknown_escape(std::string_view pattern) {
  constexpr std::string_view kKnown = "dDwWsSbBfnrtvcxukpP0123456789";
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != '\\') continue;
    char next = pattern[++i];
    bool alnum = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9');
    if (alnum && kKnown.find(next) == std::string_view::npos) return true;
  }
  return false;
}

std::size_t nesting_depth(std::string_view pattern) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\') {
      ++i;
    } else if (c == '(' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ')' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

std::expected<std::shared_ptr<const Regex>, PatternError> Regex::compile(std::string_view source,
                                                                          bool ignore_case) {
  if (nesting_depth(source) > kMaxNesting) {
    return std::unexpected(PatternError{"invalid regular expression: groups and classes nest too deeply"});
  }
  if (has_unknown_escape(source)) {
    return std::unexpected(PatternError{"invalid regular expression /" + std::string(source) + "/: invalid escape"});
  }
  auto flags = std::regex::ECMAScript | std::regex::optimize;
  if (ignore_case) flags |= std::regex::icase;
  try {
    const std::string pattern = translate_ecmascript(source);
    auto* code = new std::regex(pattern, flags);
    return std::shared_ptr<const Regex>(new Regex(code));
  } catch (const std::regex_error& error) {
    return std::unexpected(PatternError{"invalid regular expression /" + std::string(source) + "/: " + error.what()});
  } catch (const std::bad_alloc&) {
    return std::unexpected(PatternError{"invalid regular expression /" + std::string(source) + "/: out of memory"});
  }
}

Regex::~Regex() { delete static_cast<std::regex*>(code_); }

bool Regex::match(std::string_view subject, std::vector<std::optional<std::string_view>>* groups) const {
  const auto& regex = *static_cast<const std::regex*>(code_);
  if (subject.size() > kMaxSubject) return false;
  std::match_results<std::string_view::const_iterator> m;
  try {
    if (!std::regex_match(subject.begin(), subject.end(), m, regex)) return false;
  } catch (const std::exception&) {
    return false;
  }
  if (groups != nullptr) {
    groups->clear();
    for (std::size_t i = 1; i < m.size(); ++i) {
      if (!m[i].matched) {
        groups->emplace_back(std::nullopt);
      } else {
        auto offset = static_cast<std::size_t>(m[i].first - subject.begin());
        groups->emplace_back(subject.substr(offset, static_cast<std::size_t>(m[i].length())));
      }
    }
  }
  return true;
}

bool is_identifier_code_point(char32_t c, bool first) {
  if (c < 0x80) {
    bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
    return first ? alpha : alpha || (c >= '0' && c <= '9');
  }
  if (!first && (c == 0x200C || c == 0x200D)) return true;
  // Other_ID_Start and Other_ID_Continue, which the system's types do not name.
  for (char32_t other : {0x1885, 0x1886, 0x2118, 0x212E, 0x309B, 0x309C}) {
    if (c == other) return true;
  }
  if (!first && (c == 0xB7 || c == 0x387 || (c >= 0x1369 && c <= 0x1371) || c == 0x19DA)) return true;
  // Beyond the system's 16-bit character-type tables: the supplementary scripts and ideographs are
  // taken as letters and the variation selectors as marks; symbol and emoji blocks, tags and
  // private use are not name characters.
  if (c > 0xFFFF) {
    if (c >= 0xE0100 && c <= 0xE01EF) return !first;
    const bool symbols = (c >= 0x1D000 && c <= 0x1D3FF) || (c >= 0x1EC70 && c <= 0x1FFFF);
    return c <= 0x3FFFF && !symbols;
  }
  // The system's character types: letters start a name; digits and combining marks continue one.
  auto unit = static_cast<wchar_t>(c);
  WORD type1 = 0;
  WORD type3 = 0;
  GetStringTypeW(CT_CTYPE1, &unit, 1, &type1);
  GetStringTypeW(CT_CTYPE3, &unit, 1, &type3);
  if ((type1 & C1_ALPHA) != 0) return true;
  return !first && ((type1 & C1_DIGIT) != 0 || (type3 & (C3_NONSPACING | C3_DIACRITIC)) != 0);
}

}  // namespace weburl::detail
