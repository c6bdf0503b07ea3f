// Start-up as a real process: each fatal path exits with 101 and says why on stderr, and a failure
// after the shell has started is in the log file too.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lib/startup.hpp"
#include "shell/stack_thread.hpp"

namespace velmoran {
namespace {

struct ProcessResult {
  int status;
  std::string stderr_text;
  std::string log_text;  // the log file the run left
};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each run with a state folder of its own (never the user's), removed afterwards.
ProcessResult run(const std::string& args) {
  const auto scratch = std::filesystem::temp_directory_path() / ("startup-" + std::to_string(::getpid()));
  const auto err = scratch.string() + ".err";
  const auto state = scratch.string() + ".state";
  std::string command =
      "XDG_STATE_HOME=" + state + " " + std::string(STARTUP_SEAMS) + " " + args + " 2>" + err + " </dev/null";
  int raw = std::system(command.c_str());
  ProcessResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(err),
                       read_file(std::filesystem::path(state) / "com.velmoran.chat" / kLogFileName)};
  std::filesystem::remove(err);
  std::filesystem::remove_all(state);
  return result;
}

std::string last_line(const std::string& text) {
  std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
  return trimmed.substr(trimmed.rfind('\n') + 1);
}

TEST(Startup, EachFatalPathExitsWith101AndOneClearLine) {
  struct Case {
    const char* mode;
    const char* last_line;
    int lines;
  };
  const Case cases[] = {
      {"thread-fails",
       "unable to create thread with 8MiB stack: Resource temporarily unavailable (os error 11)", 1},
      {"context-throws", "creating the generated application context failed abnormally", 2},
      {"build-fails",
       "building the application failed: this build has no desktop backend (configure with SHELL_BACKEND "
       "set to a real one)",
       1},
  };
  for (const auto& [mode, line, lines] : cases) {
    auto result = run(mode);
    EXPECT_EQ(result.status, 101) << mode;
    EXPECT_EQ(last_line(result.stderr_text), line) << mode;
    EXPECT_EQ(std::count(result.stderr_text.begin(), result.stderr_text.end(), '\n'), lines)
        << result.stderr_text;
  }
}

TEST(Startup, AFailureAfterTheShellStartedIsInTheLogFile) {
  auto result = run("build-fails");
  // "<time> start of ...", then the line stderr got, with its time in front.
  const std::string& log = result.log_text;
  ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
  EXPECT_NE(log.find("Z start of Velmoran 1.0.0\n"), std::string::npos) << log;
  EXPECT_TRUE(log.ends_with("Z " + last_line(result.stderr_text) + "\n")) << log;
}

TEST(Startup, TheWorkerReportsItsOwnFailureFirst) {
  auto result = run("context-throws");
  EXPECT_EQ(result.stderr_text.substr(0, result.stderr_text.find('\n')),
            "fatal error while creating the application context: the compiled-in configuration is invalid");
}

TEST(Startup, ArgumentsHaveNoEffect) {
  auto plain = run("build-fails");
  auto with_args = run("build-fails --help --url=https://evil.example/ -- extra");
  EXPECT_EQ(plain.status, with_args.status);
  EXPECT_EQ(plain.stderr_text, with_args.stderr_text);
}

TEST(Startup, TheContextThreadHasItsLargeStack) {
  // 6 MiB of locals would overflow a default-sized stack.
  bool done = false;
  auto ran = shell::run_on_stack_thread(kContextThreadName, kContextThreadStack, [&] {
    volatile char big[6 * 1024 * 1024];
    for (std::size_t i = 0; i < sizeof(big); i += 4096) big[i] = static_cast<char>(i);
    done = big[4096] == static_cast<char>(4096);
  });
  ASSERT_TRUE(ran) << ran.error().message;
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace velmoran
