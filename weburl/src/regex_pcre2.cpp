// Compiles translated ECMAScript patterns with PCRE2 and matches UTF-8 subjects against them, and
// classifies code points for group names through two such patterns of its own. Each Regex owns its
// compiled code, while match results live in a block per thread, which is what lets threads share
// a Regex. The width macro must come before pcre2.h, because it selects the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>
#include <vector>

#include "regex.hpp"

namespace weburl::detail {

namespace {

pcre2_compile_context* ecmascript_context() {
  // Built once, on first use, and shared by every compile; it is never freed.
  static pcre2_compile_context* context = [] {
    pcre2_compile_context* c = pcre2_compile_context_create(nullptr);
    // ECMAScript line terminators for "."; \u{...} and \uHHHH escapes.
    pcre2_set_newline(c, PCRE2_NEWLINE_ANYCRLF);
    pcre2_set_compile_extra_options(c, PCRE2_EXTRA_ALT_BSUX);
    return c;
  }();
  return context;
}

}  // namespace

std::expected<std::shared_ptr<const Regex>, PatternError> Regex::compile(std::string_view source,
                                                                          bool ignore_case) {
  // The pattern view points into this string, so it must live until pcre2_compile returns. Error
  // messages quote the source instead, so callers see the text they passed in.
  const std::string translated = translate_ecmascript(source);
  const std::string_view pattern = translated;
  // Without DOLLAR_ENDONLY, "$" would also match before a final newline. \C is refused because it
  // could split a UTF-8 character.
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
  // Pair 0 holds the whole match, so 20 groups need 21 pairs and replace the initial block of 16.
  // The larger block then stays for later matches on this thread.
  if (pcre2_get_ovector_count(data.get()) < captures + 1) {
    data.reset(pcre2_match_data_create(captures + 1, nullptr));
  }
  int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data.get(), nullptr);
  // Negative codes cover both no match and matching errors, such as a subject that is not valid
  // UTF-8; groups is left as it was.
  if (rc < 0) return false;
  if (groups != nullptr) {
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    groups->clear();
    for (std::uint32_t i = 1; i <= captures; ++i) {
      // rc is one more than the highest group that matched. For (a)|(b), "a" gives rc 2, so group
      // 2 lies beyond it; "b" gives rc 3 with group 1 unset.
      if (static_cast<int>(i) >= rc || ovector[2 * i] == PCRE2_UNSET) {
        groups->emplace_back(std::nullopt);
      } else {
        // The groups are views into subject, so they are valid only as long as its bytes are.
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
  // The joiners are in neither class below, so they are accepted here.
  if (!first && (c == 0x200C || c == 0x200D)) return true;
  // ID_Start is L, Nl and Other_ID_Start; ID_Continue adds Mn, Mc, Nd, Pc and Other_ID_Continue.
  static const auto start = Regex::compile(
      R"(^[\p{L}\p{Nl}\u{1885}\u{1886}\u{2118}\u{212E}\u{309B}\u{309C}]$)", false);
  static const auto part = Regex::compile(
      R"(^[\p{L}\p{Nl}\u{1885}\u{1886}\u{2118}\u{212E}\u{309B}\u{309C}\p{Mn}\p{Mc}\p{Nd}\p{Pc}\u{00B7}\u{0387}\u{1369}-\u{1371}\u{19DA}]$)",
      false);
  // Encode c as UTF-8 and test it.
  std::string utf8;
  // U+00E9 takes this branch and becomes the bytes C3 A9.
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
  // If the class failed to compile, no code point that gets this far is accepted.
  return regex && (*regex)->match(utf8, nullptr);
}

}  // namespace weburl::detail
