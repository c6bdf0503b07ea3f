// Reading embedded files as the table keeps them: the same cases in both builds (with the Brotli
// decoder and without it).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "shell/assets.hpp"

namespace {

using shell::EmbeddedFile;
using shell::EmbeddedStorage;

// Bytes a text copy would lose or cut short: a NUL, bytes above 0x7f, a CR LF.
constexpr std::array<std::uint8_t, 8> kBinary{'a', 0x00, 0xff, 0x80, '\r', '\n', 0x7f, 'z'};
// Not a Brotli stream: its first bits are a reserved window-size code.
constexpr std::array<std::uint8_t, 4> kNotBrotli{0x11, 0x12, 0x13, 0x14};

TEST(EmbeddedFiles, PlainFilesReadAsTheirOwnBytes) {
  const EmbeddedFile binary{"img/x.bin", "application/octet-stream", EmbeddedStorage::plain, kBinary,
                            kBinary.size()};
  auto bytes = shell::read(binary);
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(*bytes, std::string(kBinary.begin(), kBinary.end()));

  const EmbeddedFile empty{"empty.txt", "text/plain", EmbeddedStorage::plain, {}, 0};
  ASSERT_TRUE(shell::read(empty));
  EXPECT_EQ(shell::read(empty)->size(), 0U);
}

TEST(EmbeddedFiles, FilesThatCannotBeReadAreErrorsNamingThem) {
  const struct {
    const char* what;
    EmbeddedFile file;
  } kCases[] = {
      {"plain, size not that of its bytes",
       {"a.js", "text/javascript", EmbeddedStorage::plain, kBinary, kBinary.size() + 1}},
      {"compressed, bytes not a Brotli stream",
       {"a.js", "text/javascript", EmbeddedStorage::brotli, kNotBrotli, 100}},
  };
  for (const auto& c : kCases) {
    auto bytes = shell::read(c.file);
    ASSERT_FALSE(bytes) << c.what;
    EXPECT_NE(bytes.error().message.find("`a.js`"), std::string::npos)
        << c.what << ": " << bytes.error().message;
  }
}

}  // namespace
