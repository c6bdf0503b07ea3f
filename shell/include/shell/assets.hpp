// shell/assets.hpp: the embedded front-end files, a constant table built into the program.
//
// For: finding a file by its path and reading its bytes. Each file is stored Brotli-compressed;
// a backend that can hand compressed bytes to its engine takes `compressed` as it is. Not for:
// serving (the backends do that at the shell's local origin).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/error.hpp"

namespace shell {

struct EmbeddedFile {
  std::string_view path;       // relative to the front-end root, "/"-separated, no leading "/"
  std::string_view mime_type;  // chosen at build time from the file name
  std::span<const std::uint8_t> compressed;
  std::size_t size;  // size once decompressed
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

// Decompresses a file's bytes.
Result<std::string> read(const EmbeddedFile& file);

}  // namespace shell
