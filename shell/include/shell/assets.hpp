// shell/assets.hpp: the embedded front-end files, a constant table built into the program.
//
// For: finding a file by its path and reading its bytes. The build stores each file either as it
// is or Brotli-compressed (a build whose platform has a Brotli decoder compresses; the others store
// the bytes as they are); `read` hands back the file's own bytes either way. Not for: serving (the
// backends do that at the shell's local origin).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/error.hpp"

namespace shell {

// How a file's bytes are kept in the table.
enum class EmbeddedStorage : std::uint8_t {
  plain,   // the file's own bytes
  brotli,  // Brotli-compressed
};

struct EmbeddedFile {
  std::string_view path;       // relative to the front-end root, "/"-separated, no leading "/"
  std::string_view mime_type;  // chosen at build time from the file name
  EmbeddedStorage storage;
  std::span<const std::uint8_t> stored;  // the bytes as kept, after `storage`
  std::size_t size;                      // the file's own size
};

class EmbeddedFiles {
 public:
  constexpr EmbeddedFiles() = default;
  // `files` must be sorted by path in byte order and live for the life of the program.
  constexpr explicit EmbeddedFiles(std::span<const EmbeddedFile> files) : files_(files) {}

  // Finds a file; a leading "/" is ignored, and "" or "/" names "index.html".
  [[nodiscard]] const EmbeddedFile* find(std::string_view path) const;
  [[nodiscard]] std::span<const EmbeddedFile> files() const { return files_; }

 private:
  std::span<const EmbeddedFile> files_;
};

// The file's own bytes: copied, or decompressed. Fails for a damaged file, and for a compressed
// one in a build without the decoder.
Result<std::string> read(const EmbeddedFile& file);

}  // namespace shell
