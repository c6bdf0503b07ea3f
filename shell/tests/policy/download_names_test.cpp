// Names for downloads: safe to use as one file name in the download folder.
#include <gtest/gtest.h>

#include "core/policy/download_names.hpp"

namespace shell::detail {
namespace {

TEST(DownloadNames, SuggestionsBecomeOneSafeFileName) {
  const std::pair<std::string, std::string> cases[] = {
      {"report.txt", "report.txt"},
      {"../../.bashrc", "bashrc"},                  // no way up, no hidden file
      {"..\\..\\evil.exe", "evil.exe"},
      {"/etc/passwd", "passwd"},
      {"a\nb\x1b[31m\x7f.txt", "ab[31m.txt"},      // control characters go
      {"  ..  ", "download"},
      {"..", "download"},
      {"", "download"},
      {"dir/", "download"},
      {"name. . .", "name"},
      {"caf\xC3\xA9 menu.pdf", "caf\xC3\xA9 menu.pdf"},
  };
  for (const auto& [suggested, want] : cases) EXPECT_EQ(safe_file_name(suggested), want) << suggested;

  // A long name is cut on a character boundary and keeps its extension.
  std::string long_name;
  for (int i = 0; i < 150; ++i) long_name += "\xC3\xA9";  // 300 bytes
  const std::string cut = safe_file_name(long_name + ".txt");
  EXPECT_LE(cut.size(), kMaxFileNameBytes);
  EXPECT_TRUE(cut.ends_with("\xC3\xA9.txt")) << cut;
}

TEST(DownloadNames, NumberedNamesKeepTheExtension) {
  EXPECT_EQ(numbered_file_name("report.txt", 1), "report (1).txt");
  EXPECT_EQ(numbered_file_name("archive.tar.gz", 2), "archive.tar (2).gz");
  EXPECT_EQ(numbered_file_name("README", 3), "README (3)");
  EXPECT_EQ(numbered_file_name(".profile", 1), ".profile (1)");
}

}  // namespace
}  // namespace shell::detail
