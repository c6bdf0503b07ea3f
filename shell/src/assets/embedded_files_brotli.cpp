// Reading an embedded file where the Brotli decoder library is available: plain files are
// copied, compressed ones decompressed.
#include <brotli/decode.h>

#include "shell/assets.hpp"

namespace shell {

Result<std::string> read(const EmbeddedFile& file) {
  if (file.storage == EmbeddedStorage::plain) {
    if (file.stored.size() != file.size)
      return fail("embedded file `" + std::string(file.path) + "` is damaged");
    return std::string(file.stored.begin(), file.stored.end());
  }
  std::string out(file.size, '\0');
  std::size_t decoded = out.size();
  auto rc = BrotliDecoderDecompress(file.stored.size(), file.stored.data(), &decoded,
                                    reinterpret_cast<std::uint8_t*>(out.data()));
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.size) {
    return fail("embedded file `" + std::string(file.path) + "` does not decompress");
  }
  return out;
}

}  // namespace shell
