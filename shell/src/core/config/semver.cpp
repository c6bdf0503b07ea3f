/*
 * Splits a version text into three numbers, a pre-release part and build metadata, and joins them
 * again. parse_semver cuts the optional parts off the end first, so that only the dotted numbers
 * are left to read.
 */
#include "shell/semver.hpp"

#include <charconv>

namespace shell {
namespace {

// A numeric identifier: digits, no leading zero unless it is "0".
bool parse_number(std::string_view text, std::uint64_t& out) {
  // "0" passes and "01" does not.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // Both tests are needed: ec reports a number too large for 64 bits, and end shows unread
  // characters, as in "1x".
  return ec == std::errc() && end == text.data() + text.size();
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty.
bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    std::string_view id = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Catches a leading, doubled or trailing dot; for "a." the last piece starts at the end of the
    // text and is empty.
    if (id.empty()) return false;
    for (char c : id) {
      bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!ok) return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  std::string_view core = text;
  // The plus sign is cut before the dash because build metadata may itself hold dashes:
  // "1.0.0+a-b" has no pre-release part.
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    v.build = core.substr(plus + 1);
    if (!valid_identifiers(v.build)) return fail("invalid build metadata in version `" + std::string(text) + "`");
    core = core.substr(0, plus);
  }
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    v.pre = core.substr(dash + 1);
    if (!valid_identifiers(v.pre)) return fail("invalid pre-release in version `" + std::string(text) + "`");
    core = core.substr(0, dash);
  }
  std::size_t first = core.find('.');
  // With no first dot, npos carries over to `second`, and the test below stops before any substr
  // uses it.
  std::size_t second = first == std::string_view::npos ? first : core.find('.', first + 1);
  if (second == std::string_view::npos || !parse_number(core.substr(0, first), v.major) ||
      !parse_number(core.substr(first + 1, second - first - 1), v.minor) ||
      !parse_number(core.substr(second + 1), v.patch)) {
    return fail("version `" + std::string(text) + "` is not MAJOR.MINOR.PATCH");
  }
  return v;
}

// Writes the parts in the order parse_semver expects, so a parsed version gives its own text back.
std::string to_string(const SemVer& v) {
  std::string out = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  if (!v.pre.empty()) out += "-" + v.pre;
  if (!v.build.empty()) out += "+" + v.build;
  return out;
}

}  // namespace shell
