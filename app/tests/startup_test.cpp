// Start-up as a real process: each fatal path exits with 101 and says why on stderr.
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
};

ProcessResult run(const std::string& args) {
  auto err = std::filesystem::temp_directory_path() / ("startup-" + std::to_string(::getpid()) + ".err");
  std::string command = std::string(STARTUP_SEAMS) + " " + args + " 2>" + err.string() + " </dev/null";
  int raw = std::system(command.c_str());
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(err);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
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
      {"thread-fails", "unable to create thread with 8MiB stack: Resource temporarily unavailable (os error 11)", 1},
      {"context-throws", "creating the generated application context failed abnormally", 2},
      {"build-fails",
       "building the application failed: this build has no desktop backend (configure with SHELL_BACKEND set to a "
       "real one)",
       1},
  };
  for (const auto& [mode, line, lines] : cases) {
    auto result = run(mode);
    EXPECT_EQ(result.status, 101) << mode;
    EXPECT_EQ(last_line(result.stderr_text), line) << mode;
    EXPECT_EQ(std::count(result.stderr_text.begin(), result.stderr_text.end(), '\n'), lines) << result.stderr_text;
  }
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
