#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>
#include <vector>

#include "regex.hpp"

namespace weburl::detail {

namespace {

pcre2_compile_context* ecmascript_context() {
  static pcre2_compile_context* context = [] {
    pcre2_compile_context* c = pcre2_compile_context_create(nullptr);
    // ECMAScript line terminators for "."; \u{...} and \uHHHH escapes.
    pcre2_set_newline(c, PCRE2_NEWLINE_ANYCRLF);
    pcre2_set_compile_extra_options(c, PCRE2_EXTRA_ALT_BSUX);
    return c;
  }();
  return context;
}

// Classes of the ECMAScript "v" flag: nested classes, "--" (subtraction) and "&&" (intersection),
// which PCRE2 10.42 does not read. They become lookaround groups over single code points:
//   [A--B] -> (?:(?!B)A)   [A&&B] -> (?:(?=B)A)   [A[B]] -> (?:A|B)   [^X] -> (?:(?!X)[\s\S])
// A class without them is left as it is. Returns the class's end (one past "]"), or npos.
std::size_t translate_class(std::string_view p, std::size_t start, std::string& out, int depth = 0) {
  if (depth > 32) return std::string_view::npos;  // deeper nesting is left for PCRE2 to refuse
  std::size_t i = start + 1;
  bool negated = false;
  if (i < p.size() && p[i] == '^') {
    negated = true;
    ++i;
  }
  // Operands: nested classes translated to atoms, or runs of plain class content.
  std::vector<std::string> operands;
  std::string op;  // "", "--" or "&&"
  std::string run;
  bool complex = false;
  auto flush = [&] {
    if (!run.empty()) operands.push_back("[" + run + "]");
    run.clear();
  };
  while (i < p.size() && p[i] != ']') {
    if (p[i] == '\\' && i + 1 < p.size()) {
      std::size_t length = 2;
      if ((p[i + 1] == 'p' || p[i + 1] == 'P' || p[i + 1] == 'u') && i + 2 < p.size() && p[i + 2] == '{') {
        std::size_t close = p.find('}', i + 2);
        if (close == std::string_view::npos) return std::string_view::npos;
        length = close - i + 1;
      }
      run.append(p.substr(i, length));
      i += length;
    } else if (p[i] == '[') {
      complex = true;
      flush();
      std::string nested;
      std::size_t end = translate_class(p, i, nested, depth + 1);
      if (end == std::string_view::npos) return end;
      operands.push_back(nested);
      i = end;
    } else if ((p.substr(i, 2) == "--" || p.substr(i, 2) == "&&")) {
      complex = true;
      flush();
      op = std::string(p.substr(i, 2));
      i += 2;
    } else {
      run.push_back(p[i]);
      ++i;
    }
  }
  if (i >= p.size()) return std::string_view::npos;
  if (!complex) {
    if (negated && run.empty()) {
      out += "[\\s\\S]";  // [^] matches any code point
    } else if (run.empty()) {
      out += "(?!)";  // [] matches nothing
    } else {
      out += negated ? "[^" + run + "]" : "[" + run + "]";
    }
    return i + 1;
  }
  flush();
  std::string positive;
  if (operands.empty()) {
    positive = "(?!)";
  } else if (op.empty()) {
    positive = "(?:";
    for (std::size_t k = 0; k < operands.size(); ++k) positive += (k ? "|" : "") + operands[k];
    positive += ")";
  } else {
    positive = "(?:";
    for (std::size_t k = 1; k < operands.size(); ++k) positive += (op == "--" ? "(?!" : "(?=") + operands[k] + ")";
    positive += operands[0] + ")";
  }
  out += negated ? "(?:(?!" + positive + ")[\\s\\S])" : positive;
  return i + 1;
}

// Rewrites what PCRE2 would read otherwise: "[^]" (any code point), "[]" (none) and the v-flag
// class forms above.
std::string translate_ecmascript(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 8);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      out += pattern.substr(i, 2);
      ++i;
      continue;
    }
    if (c == '[') {
      std::string translated;
      std::size_t end = translate_class(pattern, i, translated);
      if (end == std::string_view::npos) {
        out += pattern.substr(i);  // unbalanced: let PCRE2 report it
        break;
      }
      out += translated;
      i = end - 1;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::expected<std::shared_ptr<const Regex>, PatternError> Regex::compile(std::string_view source,
                                                                          bool ignore_case) {
  const std::string translated = translate_ecmascript(source);
  const std::string_view pattern = translated;
  std::uint32_t options = PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX | PCRE2_NEVER_BACKSLASH_C;
  if (ignore_case) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                                   &offset, ecmascript_context());
  if (code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof(message));
    return std::unexpected(PatternError{"invalid regular expression /" + std::string(source) +
                                        "/: " + reinterpret_cast<const char*>(message)});
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // best effort: without JIT the interpreter runs
  return std::shared_ptr<const Regex>(new Regex(code));
}

Regex::~Regex() { pcre2_code_free(static_cast<pcre2_code*>(code_)); }

bool Regex::match(std::string_view subject, std::vector<std::optional<std::string_view>>* groups) const {
  auto* code = static_cast<pcre2_code*>(code_);
  // One match block per thread, grown as patterns need it.
  thread_local std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create(16, nullptr), &pcre2_match_data_free);
  std::uint32_t captures = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
  if (pcre2_get_ovector_count(data.get()) < captures + 1) {
    data.reset(pcre2_match_data_create(captures + 1, nullptr));
  }
  int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data.get(), nullptr);
  if (rc < 0) return false;
  if (groups != nullptr) {
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    groups->clear();
    for (std::uint32_t i = 1; i <= captures; ++i) {
      if (static_cast<int>(i) >= rc || ovector[2 * i] == PCRE2_UNSET) {
        groups->emplace_back(std::nullopt);
      } else {
        groups->emplace_back(subject.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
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
  // ID_Start is L, Nl and Other_ID_Start; ID_Continue adds Mn, Mc, Nd, Pc and Other_ID_Continue.
  static const auto start = Regex::compile(
      R"(^[\p{L}\p{Nl}\u{1885}\u{1886}\u{2118}\u{212E}\u{309B}\u{309C}]$)", false);
  static const auto part = Regex::compile(
      R"(^[\p{L}\p{Nl}\u{1885}\u{1886}\u{2118}\u{212E}\u{309B}\u{309C}\p{Mn}\p{Mc}\p{Nd}\p{Pc}\u{00B7}\u{0387}\u{1369}-\u{1371}\u{19DA}]$)",
      false);
  // Encode c as UTF-8 and test it.
  std::string utf8;
  if (c < 0x800) {
    utf8 += static_cast<char>(0xC0 | (c >> 6));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (c >> 12));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    utf8 += static_cast<char>(0xF0 | (c >> 18));
    utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  }
  const auto& regex = first ? start : part;
  return regex && (*regex)->match(utf8, nullptr);
}

}  // namespace weburl::detail
