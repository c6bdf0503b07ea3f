// Reading an embedded file in a build without a Brotli decoder (the Windows cross build): the
// backend hands the stored bytes to its engine with "Content-Encoding: br" instead.
#include "shell/assets.hpp"

namespace shell {

Result<std::string> read(const EmbeddedFile& file) {
  return fail("embedded file `" + std::string(file.path) +
              "` is stored Brotli-compressed and this build has no decoder; serve its stored bytes");
}

}  // namespace shell
