// Files dropped or pasted into a window: who receives them, which go in, what the user is told.
#include <gtest/gtest.h>

#include <vector>

#include "core/policy/incoming_files.hpp"

namespace shell::detail {
namespace {

// The home origin comes first, then the scheme and host of the program's own pages. Both kinds of
// address appear below, so a case can show that being the window's own page is not enough to
// receive files.
const NavigationRules kRules{"https://chat.example", "shell", "localhost"};
constexpr std::uint64_t kMiB = 1 << 20;

// The whole origin must match, not a prefix of the address: an explicit :443 equals the https
// default and passes, while plain http or a host that merely begins with chat.example does not.
TEST(IncomingFiles, OnlyTheServicesTopDocumentReceivesThem) {
  const struct {
    const char* top;
    bool want;
  } cases[] = {
      {"https://chat.example/channels/1", true},
      {"https://chat.example:443/", true},
      {"https://evil.example/", false},
      {"http://chat.example/", false},
      {"https://chat.example.evil.example/", false},
      {"shell://localhost/index.html", false},  // the program's own pages take no files
      {"about:blank", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(may_receive_files(kRules, c.top), c.want) << c.top;
  // With an empty home origin there is no service document to receive anything, and the local
  // origin does not step in for it.
  EXPECT_FALSE(may_receive_files(NavigationRules{"", "shell", "localhost"}, "shell://localhost/"));
}

TEST(IncomingFiles, RegularFilesWithinTheLimitsGoInTheRestAreRefusedWithTheirReason) {
  const std::vector<IncomingFile> files = {
      {"notes.txt", FileKind::regular, 12},
      {"Pictures", FileKind::directory, 4096},
      {"fifo", FileKind::other, 0},
      {"gone.txt", FileKind::unreadable, 0},
      {"limit.bin", FileKind::regular, kMaxIncomingFileBytes},
      {"big.bin", FileKind::regular, kMaxIncomingFileBytes + 1},
      {"empty.txt", FileKind::regular, 0},
  };
  const IncomingFiles got = decide_incoming_files(files);
  // Results are positions in the input, in input order, so the caller must keep its list unchanged
  // to look the files up. The size limit is inclusive: exactly kMaxIncomingFileBytes goes in, one
  // byte more does not, and an empty file is accepted.
  EXPECT_EQ(got.accepted, (std::vector<std::size_t>{0, 4, 6}));
  EXPECT_EQ(got.refused, (std::vector<std::pair<std::size_t, FileRefusal>>{{1, FileRefusal::directory},
                                                                           {2, FileRefusal::not_a_file},
                                                                           {3, FileRefusal::unreadable},
                                                                           {5, FileRefusal::too_large}}));
}

// Once a file would pass the total, the later ones stay out too, so what goes in is an unbroken
// run of the otherwise acceptable files. Here 200 MiB are taken, c would make 300, and d is
// refused although 200 MiB and one byte would fit.
TEST(IncomingFiles, TheCountAndTheTotalCutTheSelectionWithoutHoles) {
  // 100 + 100 MiB fit in the 256 MiB total; the third 100 MiB does not, and neither does the small
  // file after it, although it alone would fit.
  const std::vector<IncomingFile> heavy = {{"a", FileKind::regular, 100 * kMiB},
                                           {"b", FileKind::regular, 100 * kMiB},
                                           {"c", FileKind::regular, 100 * kMiB},
                                           {"d", FileKind::regular, 1}};
  const IncomingFiles by_size = decide_incoming_files(heavy);
  EXPECT_EQ(by_size.accepted, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(by_size.refused, (std::vector<std::pair<std::size_t, FileRefusal>>{{2, FileRefusal::too_much},
                                                                               {3, FileRefusal::too_much}}));

  // One-byte files let the count decide rather than the total. The last two entries, at
  // kMaxIncomingFiles and the position after it, are the ones past the limit.
  std::vector<IncomingFile> many(kMaxIncomingFiles + 2, IncomingFile{"f", FileKind::regular, 1});
  many[kMaxIncomingFiles].kind = FileKind::directory;  // a folder past the count keeps its own reason
  const IncomingFiles by_count = decide_incoming_files(many);
  EXPECT_EQ(by_count.accepted.size(), kMaxIncomingFiles);
  EXPECT_EQ(by_count.refused, (std::vector<std::pair<std::size_t, FileRefusal>>{
                                  {kMaxIncomingFiles, FileRefusal::directory},
                                  {kMaxIncomingFiles + 1, FileRefusal::too_much}}));
}

TEST(IncomingFiles, TheUserIsToldWhichFilesStayedOutAndWhy) {
  // Without refusals the result is empty, so callers must test it before reading the summary or
  // body.
  EXPECT_FALSE(refusal_notice({}, {}));
  const std::vector<IncomingFile> files = {{"big.bin", FileKind::regular, kMaxIncomingFileBytes + 1},
                                           {"Pictures", FileKind::directory, 0}};
  // Each pair holds a position in files and a reason, the same shape as the refused list above.
  // Pictures is in files but not in this list, so the notice leaves it out.
  const std::vector<std::pair<std::size_t, FileRefusal>> one = {{0, FileRefusal::too_large}};
  auto single = refusal_notice(files, one);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->summary, "A file was not added");
  EXPECT_EQ(single->body, "big.bin: larger than 100 MiB");

  const std::vector<std::pair<std::size_t, FileRefusal>> two = {{0, FileRefusal::too_large},
                                                                {1, FileRefusal::directory}};
  auto both = refusal_notice(files, two);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->summary, "2 files were not added");
  EXPECT_EQ(both->body, "big.bin: larger than 100 MiB\nPictures: a folder cannot be added");

  // A long list is cut short, with the count of the rest.
  std::vector<IncomingFile> many(8, IncomingFile{"x", FileKind::other, 0});
  std::vector<std::pair<std::size_t, FileRefusal>> all;
  // Eight refusals give five named lines, then "and 3 more" for the remainder.
  for (std::size_t i = 0; i < many.size(); ++i) all.emplace_back(i, FileRefusal::not_a_file);
  auto cut = refusal_notice(many, all);
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->body.ends_with("x: not a regular file\nand 3 more")) << cut->body;
}

// An empty type means no image is taken from the paste. Plain text on offer, with or without a
// charset, rules the image out; HTML alone does not.
TEST(IncomingFiles, APasteTakesTheImageAsOfferedAndNamesItAsBrowsersDo) {
  const struct {
    std::vector<std::string> offered;
    const char* type;
    const char* name;
  } cases[] = {
      {{"TARGETS", "image/png", "image/bmp"}, "image/png", "image.png"},
      {{"image/jpeg", "image/png"}, "image/png", "image.png"},  // PNG first, whatever the order offered
      {{"image/gif", "TIMESTAMP"}, "image/gif", "image.gif"},
      {{"image/jpeg"}, "image/jpeg", "image.jpg"},
      {{"image/webp"}, "image/webp", "image.webp"},
      {{"image/bmp", "image/x-icon"}, "", "image"},  // only types a page can show as they are
      {{"text/plain", "UTF8_STRING"}, "", "image"},
      // Text beside the picture: the text is pasted, by the engine.
      {{"image/png", "UTF8_STRING", "text/plain"}, "", "image"},
      {{"image/png", "text/plain;charset=utf-8"}, "", "image"},
      {{"image/png", "text/html"}, "image/png", "image.png"},  // a browser's copied image
  };
  for (const auto& c : cases) {
    const std::string type = pasted_image_type(c.offered);
    EXPECT_EQ(type, c.type);
    // The name follows from the chosen type, not from the offer. The extension is not always the
    // subtype, as image/jpeg gives .jpg, and an empty type gives a bare "image".
    EXPECT_EQ(pasted_image_name(type), c.name);
  }
}

}  // namespace
}  // namespace shell::detail
