/*
 * Compiles a glob into a list of items, one per literal, question mark, bracket set or run of
 * stars, and matches a whole label against that list. Pattern and label are both decoded to code
 * points first, so a question mark or a range counts characters, not bytes. A pattern without
 * special characters skips the items and is compared with its source text directly. Malformed
 * patterns are reported at compile time, so matching itself has no error result.
 */
#include "weburl/glob.hpp"

#include "utf8.hpp"

namespace weburl {

namespace {

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    out.push_back(detail::decode_utf8(text, i, length));
    i += length;
  }
  return out;
}

// Tests an item that consumes exactly one code point. A star run can consume none or many, so
// matches() handles it before calling here.
bool item_matches(const Glob::Item& item, char32_t c) {
  switch (item.kind) {
    case Glob::Item::Kind::literal:
      return item.code_point == c;
    case Glob::Item::Kind::any_one:
      return true;
    case Glob::Item::Kind::set: {
      bool in = false;
      for (const auto& [low, high] : item.ranges) {
        if (c >= low && c <= high) in = true;
      }
      return in != item.negated;
    }
    case Glob::Item::Kind::any_run:
      break;
  }
  return false;
}

}  // namespace

std::expected<Glob, GlobError> Glob::compile(std::string_view pattern) {
  Glob glob;
  glob.source_ = std::string(pattern);
  const std::vector<char32_t> cps = code_points(pattern);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    char32_t c = cps[i];
    if (c == '\\') {
      if (i + 1 == cps.size()) return std::unexpected(GlobError{"glob \"" + glob.source_ + "\" ends with a backslash"});
      glob.items_.push_back({Item::Kind::literal, cps[++i], false, {}});
      glob.literal_ = false;  // the escape itself differs from the label's bytes
    } else if (c == '*') {
      // Consecutive stars are one.
      if (glob.items_.empty() || glob.items_.back().kind != Item::Kind::any_run) {
        glob.items_.push_back({Item::Kind::any_run, 0, false, {}});
      }
      glob.literal_ = false;
    } else if (c == '?') {
      glob.items_.push_back({Item::Kind::any_one, 0, false, {}});
      glob.literal_ = false;
    } else if (c == '[') {
      Item set{Item::Kind::set, 0, false, {}};
      std::size_t j = i + 1;
      if (j < cps.size() && (cps[j] == '!' || cps[j] == '^')) {
        set.negated = true;
        ++j;
      }
      bool closed = false;
      bool first = true;
      while (j < cps.size()) {
        char32_t low = cps[j];
        // A closing bracket in first place is a member of the set: "[]a]" holds "]" and "a".
        if (low == ']' && !first) {
          closed = true;
          break;
        }
        first = false;
        if (low == '\\' && j + 1 < cps.size()) low = cps[++j];
        char32_t high = low;
        // A hyphen just before the closing bracket is no range, so "[a-]" holds "a" and "-".
        if (j + 2 < cps.size() && cps[j + 1] == '-' && cps[j + 2] != ']') {
          high = cps[j + 2];
          j += 2;
          if (high == '\\' && j + 1 < cps.size()) high = cps[++j];
          if (high < low) return std::unexpected(GlobError{"glob \"" + glob.source_ + "\" has a reversed range"});
        }
        set.ranges.emplace_back(low, high);
        ++j;
      }
      if (!closed) return std::unexpected(GlobError{"glob \"" + glob.source_ + "\" has an unclosed ["});
      glob.items_.push_back(std::move(set));
      glob.literal_ = false;
      // Leaves i on the closing bracket; the loop's increment then steps past it.
      i = j;
    } else {
      glob.items_.push_back({Item::Kind::literal, c, false, {}});
    }
  }
  return glob;
}

bool Glob::matches(std::string_view label) const {
  if (literal_) return label == source_;
  const std::vector<char32_t> text = code_points(label);
  // Iterative matching with one backtrack point for the last star: linear in practice.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string::npos, star_t = 0;
  while (t < text.size()) {
    if (p < items_.size() && items_[p].kind == Item::Kind::any_run) {
      star = p++;
      star_t = t;
    } else if (p < items_.size() && item_matches(items_[p], text[t])) {
      ++p;
      ++t;
    } else if (star != std::string::npos) {
      // Lets the last star take one more code point and retries what follows it. With "*ab" on
      // "aab", "b" fails at index 1, so the star takes the first "a" and "ab" matches from there.
      // Earlier stars need no retry, since the last one can absorb any extra text.
      p = star + 1;
      t = ++star_t;
    } else {
      return false;
    }
  }
  while (p < items_.size() && items_[p].kind == Item::Kind::any_run) ++p;
  return p == items_.size();
}

}  // namespace weburl
