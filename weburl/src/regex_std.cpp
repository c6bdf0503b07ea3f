// The regular-expression engine behind URL patterns on Windows, where PCRE2 is not available to
// the cross build: the standard library's ECMAScript grammar. It works on bytes, not code points:
// the generated pattern shapes (fixed text, segment wildcards, ".*") and ASCII custom groups
// behave as the standard says; "\u{...}" escapes, "\p{...}" classes and the "v" flag's class
// operations are refused with an error. Match failures inside the engine (for example too deep a
// backtrack on a very long subject) count as no match, and no exception leaves this file.
#include <windows.h>

#include <regex>
#include <string>
#include <vector>

#include "regex.hpp"

namespace weburl::detail {

std::expected<std::shared_ptr<const Regex>, PatternError> Regex::compile(std::string_view source,
                                                                          bool ignore_case) {
  auto flags = std::regex::ECMAScript | std::regex::optimize;
  if (ignore_case) flags |= std::regex::icase;
  try {
    auto* code = new std::regex(source.begin(), source.end(), flags);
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
  if (c > 0xFFFF) return true;  // beyond the system's character-type tables: taken as a letter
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
