// The regular-expression engine behind URL patterns in builds without PCRE2 (Windows): our own
// backtracking engine (ecma_regex.hpp), which reads the pattern regexps' ECMAScript syntax in
// Unicode mode on code points.
#include <windows.h>

#include "ecma_regex.hpp"
#include "regex.hpp"

namespace weburl::detail {

std::expected<std::shared_ptr<const Regex>, PatternError> Regex::compile(std::string_view source,
                                                                         bool ignore_case) {
  auto compiled = EcmaRegex::compile(translate_ecmascript(source), ignore_case);
  if (!compiled) {
    return std::unexpected(
        PatternError{"invalid regular expression /" + std::string(source) + "/: " + compiled.error()});
  }
  return std::shared_ptr<const Regex>(new Regex(new EcmaRegex(std::move(*compiled))));
}

Regex::~Regex() {
  delete static_cast<EcmaRegex*>(code_);
}

bool Regex::match(std::string_view subject, std::vector<std::optional<std::string_view>>* groups) const {
  return static_cast<const EcmaRegex*>(code_)->match(subject, groups);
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
