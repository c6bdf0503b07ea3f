// Reading an embedded file: Brotli decompression where the decoder library is available.
#include <brotli/decode.h>

#include "shell/assets.hpp"

namespace shell {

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
