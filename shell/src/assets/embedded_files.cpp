/*
 * Looks up an embedded file by binary search, so files_ must be sorted by path; "/" and "" both
 * find "index.html".
 */
#include <algorithm>

#include "shell/assets.hpp"

namespace shell {

const EmbeddedFile* EmbeddedFiles::find(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) path = "index.html";
  auto it = std::lower_bound(files_.begin(), files_.end(), path,
                             [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
  if (it == files_.end() || it->path != path) return nullptr;
  return &*it;
}

}  // namespace shell
