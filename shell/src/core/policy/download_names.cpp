#include "core/policy/download_names.hpp"

namespace shell::detail {
namespace {

bool is_blank(char c) { return c == ' ' || c == '.'; }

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
  for (char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    name.push_back(c);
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
  return name;
}

std::string numbered_file_name(std::string_view name, int n) {
  const std::size_t at = extension_at(name);
  return std::string(name.substr(0, at)) + " (" + std::to_string(n) + ")" + std::string(name.substr(at));
}

}  // namespace shell::detail
