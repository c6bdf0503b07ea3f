#include "core/policy/download_names.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace shell::detail {
namespace {

bool is_blank(char c) { return c == ' ' || c == '.'; }

// Unicode code points that a file name shows differently from what it holds: line and paragraph
// separators, the spaces other than U+0020, format characters (zero-width ones, soft hyphen, the
// byte order mark, tags) and the C1 controls. Bidirectional controls are format characters too.
bool is_deceptive(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr std::array<Range, 27> kRanges{{
      {0x0080, 0x009F},   {0x00A0, 0x00A0},       {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
      {0x06DD, 0x06DD},   {0x070F, 0x070F},       {0x08E2, 0x08E2},   {0x1680, 0x1680},   {0x180E, 0x180E},
      {0x2000, 0x200F},   {0x2028, 0x202F},       {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},
      {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},       {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
      {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},     {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xD800, 0xDFFF},
      {0xFFFE, 0xFFFF},   {0x110000, 0xFFFFFFFF},
  }};
  return std::any_of(kRanges.begin(), kRanges.end(), [c](Range r) { return c >= r.first && c <= r.last; });
}

// The code point that starts `text` and its length in bytes; a byte that starts no well-formed
// UTF-8 sequence is one code point of its own, reported as 0xFFFFFFFF.
std::pair<char32_t, std::size_t> next_code_point(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return {0xFFFFFFFF, 1};
  }
  if (text.size() < length) return {0xFFFFFFFF, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return {0xFFFFFFFF, 1};
    c = (c << 6) | (next & 0x3F);
  }
  if (c < least) return {0xFFFFFFFF, 1};  // an overlong form
  return {c, length};
}

// Whether a file manager runs a file of this name when it is opened, as a launcher.
bool is_launcher(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.ends_with(".desktop") || lower.ends_with(".kdelnk");
}

// The length of `text` cut to at most `limit` bytes without splitting a UTF-8 character.
std::size_t utf8_cut(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// Where the extension starts ("." included), or the end when there is none.
std::size_t extension_at(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

}  // namespace

std::string safe_file_name(std::string_view suggested) {
  // The last element of any path, whichever separator it uses.
  if (auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos) {
    suggested = suggested.substr(slash + 1);
  }
  std::string name;
  while (!suggested.empty()) {
    const auto [c, length] = next_code_point(suggested);
    if (c < 0x20 || c == 0x7F) {
      // ASCII controls go.
    } else if (is_deceptive(c)) {
      name.push_back('_');
    } else {
      name.append(suggested.substr(0, length));
    }
    suggested.remove_prefix(length);
  }
  std::size_t start = 0;
  while (start < name.size() && is_blank(name[start])) ++start;
  std::size_t end = name.size();
  while (end > start && is_blank(name[end - 1])) --end;
  name = name.substr(start, end - start);
  if (name.size() > kMaxFileNameBytes) {
    const std::size_t at = extension_at(name);
    std::string extension = name.substr(at);
    if (extension.size() > 16) extension.clear();  // not an extension worth keeping
    std::string stem = name.substr(0, at);
    stem.resize(utf8_cut(stem, kMaxFileNameBytes - extension.size()));
    while (!stem.empty() && is_blank(stem.back())) stem.pop_back();
    name = stem + extension;
  }
  if (name.empty()) name = kFallbackFileName;
  if (name.front() == '-') name.front() = '_';  // never read as a command's option
  if (is_launcher(name)) name += kLauncherSuffix;
  return name;
}

std::string numbered_file_name(std::string_view name, int n) {
  const std::size_t at = extension_at(name);
  return std::string(name.substr(0, at)) + " (" + std::to_string(n) + ")" + std::string(name.substr(at));
}

}  // namespace shell::detail
