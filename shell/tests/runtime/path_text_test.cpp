// The lexical path operations against std::filesystem itself, input by input, in this platform's
// path style.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/runtime/path_text.hpp"

namespace pt = shell::detail::path_text;
namespace fs = std::filesystem;

namespace {

// Plain ASCII inputs, so that the standard library's own text conversion is exact.
const char* const kInputs[] = {
    "",
    ".",
    "..",
    "/",
    "//",
    "a",
    "a/",
    "a//",
    "/a",
    "/a/",
    "a/b",
    "a//b",
    "a/b/",
    "a/./b",
    "a/../b",
    "../a",
    "a/..",
    "a/../..",
    "../..",
    "./",
    "./a",
    "a/.",
    "/..",
    "/../a",
    "/a/../..",
    "a/b/../../..",
    "x/y.tar.gz",
    ".hidden",
    "a/.hidden",
    "a.",
    "a/b.",
    "..a",
    "a/b/c/../d/./e/",
    "///a///b",
    "C:",
    "C:a",
    "C:/a",
    "C:\\a\\b",
    "C:a\\..\\..",
    "\\\\server\\share\\x",
    "//server/share",
    "c:/x/../y",
    "\\a",
    "a\\b/c",
};

std::string text(const fs::path& p) {
  return p.string();
}

// mingw's standard library reads "\\\\server\\share" as a root directory and a relative path,
// not as a root name as Windows does: those inputs are checked by the table below instead.
bool unc(std::string_view p) {
  return pt::kWindowsPaths && p.size() >= 2 && (p[0] == '/' || p[0] == '\\') && (p[1] == '/' || p[1] == '\\');
}

}  // namespace

TEST(PathText, AgreesWithTheStandardLibrary) {
  for (const char* input : kInputs) {
    if (unc(input)) continue;
    const fs::path p(input);
    EXPECT_EQ(pt::filename(input), text(p.filename())) << "filename of '" << input << "'";
    EXPECT_EQ(pt::parent(input), text(p.parent_path())) << "parent of '" << input << "'";
    EXPECT_EQ(pt::extension(input), text(p.extension())) << "extension of '" << input << "'";
    EXPECT_EQ(pt::is_absolute(input), p.is_absolute()) << "is_absolute of '" << input << "'";
    EXPECT_EQ(pt::normal(input), text(p.lexically_normal())) << "normal of '" << input << "'";
    for (const char* right : {"b", "/b", "", "C:b", "C:/b", "..", "\\\\h\\s"}) {
      if (unc(right)) continue;
      EXPECT_EQ(pt::join(input, right), text(fs::path(input) / right))
          << "'" << input << "' / '" << right << "'";
    }
  }
}

TEST(PathText, WindowsPathsHaveDriveAndServerRoots) {
  struct Case {
    const char *path, *filename, *parent, *normal;
    bool absolute;
  };
  const Case cases[] = {
      {"C:\\a\\b", "b", "C:\\a", "C:\\a\\b", true},
      {"C:a/../..", "..", "C:a/..", "C:..", false},
      {"c:/x/../y", "y", "c:/x/..", "c:\\y", true},
      {"\\\\server\\share\\x", "x", "\\\\server\\share", "\\\\server\\share\\x", true},
      {"//server/share", "share", "//server/", "\\\\server\\share", true},
      {"\\a", "a", "\\", "\\a", false},
      {"a\\b/c", "c", "a\\b", "a\\b\\c", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pt::filename(c.path, true), c.filename) << c.path;
    EXPECT_EQ(pt::parent(c.path, true), c.parent) << c.path;
    EXPECT_EQ(pt::normal(c.path, true), c.normal) << c.path;
    EXPECT_EQ(pt::is_absolute(c.path, true), c.absolute) << c.path;
  }
  EXPECT_EQ(pt::join("C:\\a", "\\b", true), "C:\\b");
  EXPECT_EQ(pt::join("C:\\a", "D:b", true), "D:b");
  EXPECT_EQ(pt::join("x", "\\\\h\\s", true), "\\\\h\\s");
  EXPECT_EQ(pt::join("C:", "b", true), "C:b");
  // The same texts as POSIX paths: backslashes are ordinary characters.
  EXPECT_EQ(pt::filename("a\\b", false), "a\\b");
  EXPECT_FALSE(pt::is_absolute("C:/a", false));
}
