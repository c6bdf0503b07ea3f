#include "core/runtime/path_text.hpp"

#include <vector>

namespace shell::detail::path_text {
namespace {

struct Parts {
  std::string_view root_name;       // "C:" or "\\server" (Windows only)
  std::string_view root_directory;  // the separators after the root name
  std::string_view relative;        // the rest
};

bool is_separator(char c, bool windows) {
  return c == '/' || (windows && c == '\\');
}

Parts split(std::string_view p, bool windows) {
  Parts parts;
  std::size_t i = 0;
  if (windows) {
    if (p.size() >= 2 && p[1] == ':' && ((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z')) {
      i = 2;
    } else if (p.size() >= 3 && is_separator(p[0], true) && is_separator(p[1], true) &&
               !is_separator(p[2], true)) {
      i = 2;
      while (i < p.size() && !is_separator(p[i], true)) ++i;
    }
    parts.root_name = p.substr(0, i);
  }
  std::size_t start = i;
  while (i < p.size() && is_separator(p[i], windows)) ++i;
  parts.root_directory = p.substr(start, i - start);
  parts.relative = p.substr(i);
  return parts;
}

// The relative part's elements; a trailing separator gives a last, empty element.
std::vector<std::string_view> elements(std::string_view relative, bool windows) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < relative.size()) {
    std::size_t end = i;
    while (end < relative.size() && !is_separator(relative[end], windows)) ++end;
    out.push_back(relative.substr(i, end - i));
    i = end;
    if (i < relative.size()) {
      while (i < relative.size() && is_separator(relative[i], windows)) ++i;
      if (i == relative.size()) out.push_back(relative.substr(i, 0));
    }
  }
  return out;
}

char preferred(bool windows) {
  return windows ? '\\' : '/';
}

}  // namespace

std::string filename(std::string_view path, bool windows) {
  auto items = elements(split(path, windows).relative, windows);
  return items.empty() ? std::string() : std::string(items.back());
}

std::string parent(std::string_view path, bool windows) {
  Parts parts = split(path, windows);
  if (parts.relative.empty()) return std::string(path);
  auto items = elements(parts.relative, windows);
  if (items.size() == 1)
    return std::string(path.substr(0, parts.root_name.size() + parts.root_directory.size()));
  // Up to the end of the element before the last ("a/b/" has "a", "b" and an empty last one).
  const std::string_view before = items[items.size() - 2];
  return std::string(path.substr(0, static_cast<std::size_t>(before.data() + before.size() - path.data())));
}

std::string extension(std::string_view path, bool windows) {
  std::string name = filename(path, windows);
  if (name == "." || name == "..") return {};
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot);
}

bool is_absolute(std::string_view path, bool windows) {
  Parts parts = split(path, windows);
  if (windows) return !parts.root_name.empty() && !parts.root_directory.empty();
  return !parts.root_directory.empty();
}

std::string normal(std::string_view path, bool windows) {
  // The steps of lexically_normal, on a list of elements and a flag for a trailing separator.
  if (path.empty()) return {};
  Parts parts = split(path, windows);
  const char sep = preferred(windows);
  std::string root(parts.root_name);
  if (windows) {
    for (char& c : root) {
      if (c == '/') c = '\\';
    }
  }
  const bool has_root_directory = !parts.root_directory.empty();
  if (root.empty() && parts.relative.empty()) {
    // Only separators: kept as they are ("//" stays "//").
    return windows ? std::string(path.size(), sep) : std::string(path);
  }
  const bool absolute = is_absolute(path, windows);
  std::vector<std::string_view> kept;
  bool trailing = false;
  for (std::string_view item : elements(parts.relative, windows)) {
    const bool has_filename = !kept.empty() && !trailing;
    if (item.empty() || item == ".") {
      if (has_filename) trailing = true;  // "a/" and "a/." end with a separator
    } else if (item == "..") {
      if (has_filename) {
        if (kept.back() != "..") {
          kept.pop_back();
          trailing = !kept.empty();  // "a/b/.." is "a/"
        } else {
          kept.push_back(item);
        }
      } else if (kept.empty()) {
        if (!absolute && !has_root_directory) kept.push_back(item);  // nothing above a root
      } else if (kept.back() != "..") {
        kept.pop_back();  // "a/b/" then ".." is "a/"
        trailing = !kept.empty();
      } else {
        kept.push_back(item);
        trailing = false;
      }
    } else {
      kept.push_back(item);
      trailing = false;
    }
  }
  if (!kept.empty() && kept.back() == "..") trailing = false;
  std::string out = root;
  if (has_root_directory) out += sep;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (k > 0) out += sep;
    out += kept[k];
  }
  if (trailing && !kept.empty()) out += sep;
  if (out.empty()) out = ".";
  return out;
}

void join_onto(std::string& left, std::string_view right, bool windows) {
  // Only the left path's root and last element are looked at, and it grows in place: joining many
  // items one after another costs their total length, not its square.
  Parts l = split(left, windows);
  Parts r = split(right, windows);
  if (is_absolute(right, windows) || (!r.root_name.empty() && r.root_name != l.root_name)) {
    left.assign(right);
    return;
  }
  if (!r.root_directory.empty()) {
    left.resize(l.root_name.size());
    left.append(right.substr(r.root_name.size()));
    return;
  }
  // It has a file name when its last element is not empty: it does not end with a separator.
  const bool has_filename = !l.relative.empty() && !is_separator(l.relative.back(), windows);
  if (has_filename || (l.root_directory.empty() && is_absolute(left, windows))) left += preferred(windows);
  left.append(right.substr(r.root_name.size()));
}

std::string join(std::string_view left, std::string_view right, bool windows) {
  std::string out(left);
  join_onto(out, right, windows);
  return out;
}

}  // namespace shell::detail::path_text
