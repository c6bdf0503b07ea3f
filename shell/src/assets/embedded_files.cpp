#include <brotli/decode.h>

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

Result<std::string> read(const EmbeddedFile& file) {
  std::string out(file.size, '\0');
  std::size_t decoded = out.size();
  auto rc = BrotliDecoderDecompress(file.compressed.size(), file.compressed.data(), &decoded,
                                    reinterpret_cast<std::uint8_t*>(out.data()));
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.size) {
    return fail("embedded file `" + std::string(file.path) + "` does not decompress");
  }
  return out;
}

}  // namespace shell
