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

TEST(DownloadNames, NamesThatMisleadOrRunAreMadeHarmless) {
  const std::pair<std::string, std::string> cases[] = {
      // What a file manager runs when opened gets a suffix that makes it text, whatever its case and
      // whatever trailing dots hid it.
      {"invoice.desktop", "invoice.desktop.txt"},
      {"invoice.DeskTop. . ", "invoice.DeskTop.txt"},
      {"old.kdelnk", "old.kdelnk.txt"},
      {"notes.desktop.pdf", "notes.desktop.pdf"},
      {".desktop", "desktop"},
      // Never an option to the command it is handed to.
      {"-rf", "_rf"},
      {"--help.txt", "_-help.txt"},
      {" .-x", "_x"},
      {"a-b.txt", "a-b.txt"},
      // Separators, other spaces, format and bidi controls, C1 controls, bytes that are not UTF-8.
      {"a\xE2\x80\xA8"
       "b.txt",
       "a_b.txt"},  // U+2028 line separator
      {"a\xE2\x80\xA9"
       "b.txt",
       "a_b.txt"},                                    // U+2029 paragraph separator
      {"photo\xE2\x80\xAEgpj.exe", "photo_gpj.exe"},  // U+202E right-to-left override
      {"\xE2\x81\xA6x\xE2\x81\xA9.txt", "_x_.txt"},   // U+2066, U+2069 isolates
      {"a\xE2\x80\x8B"
       "b\xEF\xBB\xBF.txt",
       "a_b_.txt"},  // zero-width space, byte order mark
      {"a\xC2\xA0"
       "b\xE3\x80\x80"
       "c.txt",
       "a_b_c.txt"},  // no-break and ideographic spaces
      {"soft\xC2\xADhyphen.txt", "soft_hyphen.txt"},
      {"c1\xC2\x85.txt", "c1_.txt"},
      {"tag\xF3\xA0\x80\x81.txt", "tag_.txt"},  // U+E0001 language tag
      {"bad\xFF\xC3.txt", "bad__.txt"},
      {"over\xC0\xAF.txt", "over__.txt"},  // an overlong "/"
      {"\xE2\x80\xAE-x.desktop", "_-x.desktop.txt"},
      {"\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80.txt", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80.txt"},
  };
  for (const auto& [suggested, want] : cases) EXPECT_EQ(safe_file_name(suggested), want) << suggested;

  // A name cut to its length that then ends in a launcher's extension is still made text.
  const std::string cut = safe_file_name(std::string(192, 'a') + ".desktop." + std::string(20, 'x'));
  EXPECT_TRUE(cut.ends_with(".desktop.txt")) << cut;
}

TEST(DownloadNames, NumberedNamesKeepTheExtension) {
  EXPECT_EQ(numbered_file_name("report.txt", 1), "report (1).txt");
  EXPECT_EQ(numbered_file_name("archive.tar.gz", 2), "archive.tar (2).gz");
  EXPECT_EQ(numbered_file_name("README", 3), "README (3)");
  EXPECT_EQ(numbered_file_name(".profile", 1), ".profile (1)");
}

}  // namespace
}  // namespace shell::detail
