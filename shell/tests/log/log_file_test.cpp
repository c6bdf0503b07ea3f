// The program's log file: when a line starts a new file (a table), the time in front of each line,
// and the real thing in a temporary folder: the folders and the file made for the user alone, the
// full file kept once as "<name>.1", a file from an earlier run continued, and (POSIX) where the
// folder is and that log::write reaches the file.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "core/log/log_file.hpp"
#include "core/runtime/path_text.hpp"
#include "platform/directories.hpp"
#include "shell/log.hpp"

namespace {

namespace fs = std::filesystem;
using shell::detail::LogFile;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

TEST(LogFile, RotatesWhenTheLineWouldPassTheLimit) {
  struct Case {
    std::uint64_t file, line, limit;
    bool rotates;
  } cases[] = {
      {0, 1, kMiB, false},
      {0, 2 * kMiB, kMiB, false},    // an empty file takes any line: none is lost to rotation
      {kMiB - 10, 10, kMiB, false},  // exactly at the limit
      {kMiB - 10, 11, kMiB, true},
      {kMiB, 1, kMiB, true},
      {3 * kMiB, 1, kMiB, true},  // a file from before, already past the limit
      {5, std::numeric_limits<std::uint64_t>::max(), kMiB, true},  // no overflow
      {std::numeric_limits<std::uint64_t>::max(), 1, kMiB, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::detail::log_file_rotates(c.file, c.line, c.limit), c.rotates)
        << "file " << c.file << ", line " << c.line << ", limit " << c.limit;
  }
}

TEST(LogFile, EachLineHasItsTimeInFront) {
  using namespace std::chrono;
  const sys_days day = year{2026} / March / 4;
  EXPECT_EQ(
      shell::detail::log_file_line(day + hours{5} + minutes{6} + seconds{7} + milliseconds{890}, "a line"),
      "2026-03-04T05:06:07Z a line");
  EXPECT_EQ(shell::detail::log_file_line(system_clock::time_point{}, ""), "1970-01-01T00:00:00Z ");
}

class LogFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("log-file-test-" + std::to_string(random()));
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string folder(std::string_view relative) const {
    return shell::detail::path_text::join(root_.string(), relative);
  }

  fs::path root_;
};

TEST_F(LogFileOnDisk, KeepsOneFullFileBesideTheCurrentOne) {
  const std::string dir = folder("state/com.example.app");
  auto log = LogFile::open(dir, "app.log", 20);
  ASSERT_TRUE(log) << log.error().message;
  const fs::path file = fs::path(dir) / "app.log";
  const fs::path old = fs::path(dir) / "app.log.1";

  ASSERT_TRUE(log->append("first line"));  // 11 bytes
  ASSERT_TRUE(log->append("second"));      // 18: under the limit
  EXPECT_EQ(read(file), "first line\nsecond\n");
  EXPECT_FALSE(fs::exists(old));

  ASSERT_TRUE(log->append("third"));  // 24 would pass 20: a new file
  EXPECT_EQ(read(old), "first line\nsecond\n");
  EXPECT_EQ(read(file), "third\n");

  ASSERT_TRUE(log->append("a line longer than the limit"));  // rotates, then stands alone
  ASSERT_TRUE(log->append("fifth"));
  EXPECT_EQ(read(old), "a line longer than the limit\n") << "only one old file is kept";
  EXPECT_EQ(read(file), "fifth\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);

  if constexpr (!shell::detail::path_text::kWindowsPaths) {
    // The folders it made and the files are the user's alone.
    EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(fs::path(dir).parent_path()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(old).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST_F(LogFileOnDisk, ContinuesTheFileOfAnEarlierRun) {
  const std::string dir = folder("logs");
  {
    auto log = LogFile::open(dir, "app.log", 20);
    ASSERT_TRUE(log) << log.error().message;
    ASSERT_TRUE(log->append("from before"));  // 12 bytes
  }
  auto log = LogFile::open(dir, "app.log", 20);
  ASSERT_TRUE(log) << log.error().message;
  ASSERT_TRUE(log->append("again"));      // 18
  ASSERT_TRUE(log->append("and again"));  // 28 would pass 20
  EXPECT_EQ(read(fs::path(dir) / "app.log.1"), "from before\nagain\n");
  EXPECT_EQ(read(fs::path(dir) / "app.log"), "and again\n");
}

TEST_F(LogFileOnDisk, RefusesNamesThatAreNotOneFile) {
  for (const char* name : {"", ".", "..", "a/b", "a\\b"}) {
    EXPECT_FALSE(LogFile::open(folder("x"), name)) << name;
  }
  // A file where the folder should be.
  std::ofstream(root_ / "taken") << "x";
  EXPECT_FALSE(LogFile::open(folder("taken"), "app.log"));
}

#ifndef _WIN32
// What is found where the log goes, as another user or an attacker may have left it: what is
// refused is never written to and never waited on, what is the user's own is closed to others.
TEST_F(LogFileOnDisk, TakesOnlyTheUsersOwnFolderAndRegularFile) {
  const uid_t other = 54321;  // giving a file to another user needs root: those cases skip elsewhere
  using Lay = std::function<bool(const fs::path& dir, const fs::path& file)>;
  const auto give_away = [other](const fs::path& path, mode_t mode) {
    return chown(path.c_str(), other, other) == 0 && chmod(path.c_str(), mode) == 0;
  };
  struct Case {
    const char* what;
    Lay lay;  // false: cannot be laid out here
    bool opens;
  } cases[] = {
      {"a FIFO", [](auto&, auto& file) { return mkfifo(file.c_str(), 0600) == 0; }, false},
      {"a device", [](auto&, auto& file) { return mknod(file.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
       false},
      {"a link to a file",
       [](auto& dir, auto& file) {
         std::ofstream(dir / "elsewhere") << "theirs\n";
         fs::create_symlink(dir / "elsewhere", file);
         return true;
       },
       false},
      {"a folder", [](auto&, auto& file) { return fs::create_directory(file); }, false},
      {"another user's file, 0666",
       [&](auto&, auto& file) {
         std::ofstream(file) << "theirs\n";
         return give_away(file, 0666);
       },
       false},
      {"another user's folder, 0777", [&](auto& dir, auto&) { return give_away(dir, 0777); }, false},
      {"the user's own file, 0666",
       [](auto&, auto& file) {
         std::ofstream(file) << "mine\n";
         return chmod(file.c_str(), 0666) == 0;
       },
       true},
      {"the user's own folder, 0777", [](auto& dir, auto&) { return chmod(dir.c_str(), 0777) == 0; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = root_ / ("case-" + std::to_string(&c - cases));
    const fs::path file = dir / "app.log";
    fs::create_directories(dir);
    if (!c.lay(dir, file)) {
      std::printf("skipped: %s cannot be laid out here\n", c.what);
      continue;
    }
    auto log = LogFile::open(dir.string(), "app.log");  // returns at once, whatever is there
    EXPECT_EQ(static_cast<bool>(log), c.opens) << (log ? "" : log.error().message);
    if (c.opens) {
      ASSERT_TRUE(log->append("line"));
      EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all);
      EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
      continue;
    }
    if (fs::is_regular_file(file)) {
      EXPECT_EQ(read(file), "theirs\n") << "written to";
    }
    if (fs::is_symlink(file)) {
      EXPECT_EQ(read(dir / "elsewhere"), "theirs\n") << "written through the link";
    }
    if (std::string_view(c.what).ends_with("folder, 0777")) {
      EXPECT_FALSE(fs::exists(file)) << "a file made in another user's folder";
      EXPECT_NE(log.error().message.find("belongs to another user"), std::string::npos)
          << log.error().message;
    }
  }
}

TEST_F(LogFileOnDisk, TheFolderIsTheUsersStateFolder) {
  const std::string saved_home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  const char* saved_state = std::getenv("XDG_STATE_HOME");
  const std::string saved_state_text = saved_state != nullptr ? saved_state : "";
  setenv("HOME", "/home/someone", 1);
  struct Case {
    const char* state;  // null: unset
    const char* folder;
  } cases[] = {
      {nullptr, "/home/someone/.local/state/com.example.app"},
      {"", "/home/someone/.local/state/com.example.app"},
      {"relative/state", "/home/someone/.local/state/com.example.app"},  // only an absolute path counts
      {"/srv/state", "/srv/state/com.example.app"},
  };
  for (const Case& c : cases) {
    if (c.state != nullptr) {
      setenv("XDG_STATE_HOME", c.state, 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
    auto dir = shell::platform::log_directory("com.example.app");
    ASSERT_TRUE(dir) << dir.error().message;
    EXPECT_EQ(*dir, c.folder) << (c.state != nullptr ? c.state : "(unset)");
  }

  // What the program writes reaches the file, each line with its time.
  setenv("XDG_STATE_HOME", root_.c_str(), 1);
  shell::detail::open_process_log("com.example.app", "app.log");
  shell::log::write("one line\ntwo lines\n");
  const std::string text = read(root_ / "com.example.app" / "app.log");
  EXPECT_EQ(text.size(), 2 * 21 + 9 + 10) << text;
  EXPECT_NE(text.find("Z one line\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("Z two lines\n")) << text;

  setenv("HOME", saved_home.c_str(), 1);
  if (saved_state != nullptr) {
    setenv("XDG_STATE_HOME", saved_state_text.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
}
#else
TEST(LogFileFolder, IsUnderTheLocalApplicationDataFolder) {
  auto dir = shell::platform::log_directory("com.example.app");
  ASSERT_TRUE(dir) << dir.error().message;
  EXPECT_TRUE(dir->ends_with("\\com.example.app\\logs")) << *dir;
  EXPECT_TRUE(shell::detail::path_text::is_absolute(*dir)) << *dir;
}
#endif

}  // namespace
