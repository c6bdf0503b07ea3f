// Reading an embedded file in a build without a Brotli decoder (the Windows cross build, which
// embeds its files as they are): plain files are copied; a compressed one cannot be read.
#include "shell/assets.hpp"

namespace shell {

Result<std::string> read(const EmbeddedFile& file) {
  if (file.storage != EmbeddedStorage::plain) {
    return fail("embedded file `" + std::string(file.path) +
                "` is stored Brotli-compressed and this build has no decoder");
  }
  if (file.stored.size() != file.size)
    return fail("embedded file `" + std::string(file.path) + "` is damaged");
  return std::string(file.stored.begin(), file.stored.end());
}

}  // namespace shell
