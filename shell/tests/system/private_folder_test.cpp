// What the profile folder found on disk needs before the program keeps cookies in it.
#include <gtest/gtest.h>

#include "core/system/private_folder.hpp"

namespace shell::detail {
namespace {

// User 1000 is the one running. The owner is judged before the mode, so even root's 0700 folder is
// refused.
TEST(PrivateFolder, TheUsersOwnIsClosedToOthersAndAnotherUsersIsRefused) {
  using enum PrivateFolder;
  struct Case {
    unsigned owner, mode;
    PrivateFolder want;
  };
  // Only the bits for group and others ask for tightening: 0500 passes although its owner cannot
  // write, while the single bit in 0701 is enough. The sticky bit in 01777 excuses nothing.
  const Case cases[] = {
      {1000, 0700, ok},      {1000, 0500, ok},       {1000, 0777, tighten}, {1000, 0750, tighten},
      {1000, 0701, tighten}, {1000, 01777, tighten}, {0, 0700, refuse},     {1001, 0700, refuse},
  };
  for (const Case& c : cases)
    EXPECT_EQ(check_private_folder(c.owner, 1000, c.mode), c.want) << c.owner << " " << c.mode;
  // The whole text is compared, so a change of wording has to be made here too.
  EXPECT_EQ(
      foreign_folder_message("/home/a/.local/share/x"),
      "the profile folder /home/a/.local/share/x belongs to another user; remove it or start as its owner");
}

TEST(PrivateFile, OnlyTheUsersOwnRegularFileIsWrittenTo) {
  using enum PrivateFile;
  using Kind = PrivateFileKind;
  struct Case {
    Kind kind;
    unsigned owner, mode;
    PrivateFile want;
  };
  // The kind is judged first: a non-regular file of user 1001 gives not_regular, not refuse.
  const Case cases[] = {
      {Kind::regular, 1000, 0600, ok},        {Kind::regular, 1000, 0400, ok},
      {Kind::regular, 1000, 0666, tighten},   {Kind::regular, 1000, 0604, tighten},
      {Kind::regular, 1001, 0666, refuse},    {Kind::regular, 0, 0600, refuse},
      {Kind::other, 1000, 0600, not_regular}, {Kind::other, 1001, 0666, not_regular},
  };
  // The mode is printed in decimal on failure, so 0600 reads as 384.
  for (const Case& c : cases)
    EXPECT_EQ(check_private_file(c.kind, c.owner, 1000, c.mode), c.want) << c.owner << " " << c.mode;
}

}  // namespace
}  // namespace shell::detail
