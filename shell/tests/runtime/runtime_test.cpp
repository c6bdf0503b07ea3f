// The shell's run and event-loop contract on the fake backend.
#include <gtest/gtest.h>

#include <thread>

#include "platform/fake/fake_shell.hpp"

namespace shell {
namespace {

using fake::FakeShell;
using fake::Recorder;
using namespace std::chrono_literals;

// Sets just the label and the create flag; the other fields of WindowConfig keep their defaults.
// The flag steers what is built at start, so tests that build windows themselves pass false.
WindowConfig record(const char* label, bool create) {
  WindowConfig c;
  c.label = label;
  c.create = create;
  return c;
}

Context context_with(std::vector<WindowConfig> windows) {
  Context context;
  context.config.identity.identifier = "org.example.test";
  context.config.windows = std::move(windows);
  return context;
}

// Counts nothing, despite its name. Returning false tells the shell the command is not this
// handler's, which then becomes the "not found" answer; for "known" the reply is resolved before
// true is returned.
bool count_handler_calls(Invoke& invoke) {
  if (invoke.command() != "known") return false;
  invoke.reply().resolve("{\"ok\":true}");
  return true;
}

TEST(Runtime, CreatesConfiguredWindowsInOrderBeforeTheHook) {
  // Static, so the hook's lambda can reach it without a capture. It outlives one run of the test,
  // hence the clear below when tests are repeated in one process.
  static std::vector<std::string> seen_by_hook;
  seen_by_hook.clear();
  SetupHook hook = [](App& app) -> Result<> {
    for (const auto& w : app.windows()) seen_by_hook.push_back(w.label());
    return {};
  };
  // "skipped" has its create flag off, so two windows come up: b, then a, as configured. The hook
  // already finds both, but app.windows() lists a before b, so its order is not the order of
  // creation.
  FakeShell shell(context_with({record("b", true), record("skipped", false), record("a", true)}), nullptr,
                  hook);
  auto created = Recorder::get().created();
  ASSERT_EQ(created.size(), 2U);
  EXPECT_EQ(created[0].config.label, "b");
  EXPECT_EQ(created[1].config.label, "a");
  EXPECT_EQ(seen_by_hook, (std::vector<std::string>{"a", "b"}));
}

TEST(Runtime, ALabelInUseFailsToBuild) {
  FakeShell shell(context_with({}));
  // The create flag is false, yet an explicit build_window makes the window: the flag matters for
  // configured windows at start only.
  ASSERT_TRUE(shell.build_window(record("main", false)));
  auto second = shell.build_window(record("main", false));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message, "a window with label `main` already exists");
}

TEST(Runtime, DuplicateConfiguredLabelIsFatal) {
  FakeShell shell(context_with({record("main", true), record("main", true)}));
  // An empty result means the loop was still running when the time ran out, so it is checked
  // before the outcome is read.
  auto outcome = shell.wait_for_exit(5s);
  ASSERT_TRUE(outcome);
  auto* fatal = std::get_if<detail::FatalError>(&*outcome);
  ASSERT_NE(fatal, nullptr);
  // The text is a prefix naming the window, followed by the same error build_window gives for a
  // label in use.
  EXPECT_EQ(fatal->message, "creating window `main` failed: a window with label `main` already exists");
}

TEST(Runtime, SetupHookErrorIsFatal) {
  SetupHook hook = [](App&) -> Result<> { return fail("no luck"); };
  FakeShell shell(context_with({}), nullptr, hook);
  auto outcome = shell.wait_for_exit(5s);
  ASSERT_TRUE(outcome);
  ASSERT_TRUE(std::holds_alternative<detail::FatalError>(*outcome));
  EXPECT_EQ(std::get<detail::FatalError>(*outcome).message, "the setup hook failed: no luck");
}

TEST(Runtime, FailedPlatformInitIsABuildError) {
  // The recorder is shared by the whole process, so it is cleared first, and the failure is set
  // before the runtime starts the backend. The runtime is driven directly here: run() is called on
  // the test's own thread and returns the outcome.
  Recorder::get().reset();
  Recorder::get().fail("init");
  Builder builder;
  detail::Runtime runtime(builder, context_with({}), platform::make_backend());
  auto outcome = runtime.run();
  ASSERT_TRUE(std::holds_alternative<detail::BuildFailed>(outcome));
  EXPECT_EQ(std::get<detail::BuildFailed>(outcome).error.message, "fake: init failed on purpose");
  Recorder::get().reset();
}

TEST(Runtime, ClosingTheLastWindowEndsTheLoopWithStatusZero) {
  FakeShell shell(context_with({}));
  auto one = shell.build_window(record("one", false));
  auto two = shell.build_window(record("two", false));
  ASSERT_TRUE(one && two);
  ASSERT_TRUE(one->close());
  // Expects the wait to run out, so a passing run spends the full 100 ms here.
  EXPECT_FALSE(shell.wait_for_exit(100ms)) << "one window is still open";
  ASSERT_TRUE(two->close());
  auto outcome = shell.wait_for_exit(5s);
  ASSERT_TRUE(outcome);
  ASSERT_TRUE(std::holds_alternative<detail::ExitCode>(*outcome));
  EXPECT_EQ(std::get<detail::ExitCode>(*outcome).code, 0);
}

TEST(Runtime, CloseIsPostedEvenOnTheLoopThread) {
  FakeShell shell(context_with({}));
  auto window = shell.build_window(record("main", false));
  ASSERT_TRUE(window);
  std::vector<std::string> during;
  // on_loop has to return only after the function has run, since `during` is filled by reference
  // and read right after it.
  shell.on_loop([&] {
    ASSERT_TRUE(window->close());
    // Taken in the same turn of the loop as close(), so a destroy that was merely posted cannot be
    // in it yet. One that ran at once would show up and fail the count of 0 below.
    during = Recorder::get().operations();
  });
  EXPECT_EQ(std::count(during.begin(), during.end(), "main: destroy"), 0);
  ASSERT_TRUE(shell.wait_for_exit(5s));
  auto after = Recorder::get().operations();
  EXPECT_EQ(std::count(after.begin(), after.end(), "main: destroy"), 1);
  EXPECT_FALSE(window->minimize()) << "a closed window reports an error";
}

TEST(Runtime, OperationsRunAtOnceOnTheLoopAndArePostedFromElsewhere) {
  FakeShell shell(context_with({}));
  auto window = shell.build_window(record("main", false));
  ASSERT_TRUE(window);
  // On the loop: carried out before the call returns, and its error is reported.
  Recorder::get().fail("minimize");
  shell.on_loop([&] {
    auto result = window->minimize();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "fake: minimize failed on purpose");
  });
  // From another thread: posted, so success means "queued"; the query waits for the loop's answer.
  ASSERT_TRUE(window->minimize());
  ASSERT_TRUE(window->maximize());
  // The answer must reflect the maximize posted just before, so posted operations have to be
  // carried out in order, ahead of the query. That also makes the query the last operation
  // recorded.
  auto maximized = window->is_maximized();
  ASSERT_TRUE(maximized);
  EXPECT_TRUE(*maximized);
  auto ops = Recorder::get().operations();
  EXPECT_EQ(ops.back(), "main: is_maximized");
}

TEST(Runtime, QueryFromAnotherThreadFailsWhenTheLoopIsGone) {
  auto shell = std::make_unique<FakeShell>(context_with({}));
  auto window = shell->build_window(record("main", false));
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->close());
  ASSERT_TRUE(shell->wait_for_exit(5s));
  // The FakeShell object is still alive; only its loop has ended, because its single window was
  // closed. The query must come back with an error instead of waiting for an answer that no loop
  // will give.
  auto answer = window->is_maximized();
  ASSERT_FALSE(answer);
}

TEST(Runtime, DispatchRoutesUnknownNamesToNotFound) {
  FakeShell shell(context_with({}), &count_handler_calls);
  auto window = shell.build_window(record("main", false));
  ASSERT_TRUE(window);
  struct Case {
    const char* command;
    bool ok;
    const char* body;
  };
  // For a plugin command the message names just the part between the first and the second bar:
  // "plugin:window|a|b" gives "a". Without a bar that part is empty, which leaves the two spaces
  // in "Command  not found".
  const Case cases[] = {
      {"known", true, "{\"ok\":true}"},
      {"unknown", false, "Command unknown not found"},
      {"plugin:nogroup|cmd", false, "Command cmd not found"},
      {"plugin:window", false, "Command  not found"},
      {"plugin:window|a|b", false, "Command a not found"},
  };
  for (const auto& [command, ok, body] : cases) {
    auto answer = shell.dispatch(window->webview(), command, "{}", true);
    // EXPECT, not ASSERT, so one wrong row does not hide the rows after it; the streamed command
    // tells which row failed.
    EXPECT_TRUE(answer.settled) << command;
    EXPECT_EQ(answer.ok, ok) << command;
    EXPECT_EQ(answer.body, body) << command;
  }
}

TEST(Runtime, AHandlerThatThrowsFailsItsCallNotTheProgram) {
  FakeShell shell(context_with({}), [](Invoke& invoke) -> bool {
    if (invoke.command() == "throws") throw std::runtime_error("boom");
    // Not derived from std::exception, so a catch of that type alone would let it through.
    if (invoke.command() == "throws_anything") throw 42;
    return false;
  });
  auto window = shell.build_window(record("main", false));
  ASSERT_TRUE(window);
  // Both commands go to the same shell, so the second also shows that the loop survived the first
  // exception. The answer is a fixed text: "boom" does not reach the page.
  for (const char* command : {"throws", "throws_anything"}) {
    auto answer = shell.dispatch(window->webview(), command, "{}", true);
    EXPECT_TRUE(answer.settled) << command;
    EXPECT_FALSE(answer.ok) << command;
    EXPECT_EQ(answer.body, "the command failed") << command;
  }
}

TEST(Runtime, PageCallsWithoutTheKeyAreDroppedUnanswered) {
  FakeShell shell(context_with({}), &count_handler_calls);
  auto window = shell.build_window(record("main", false));
  ASSERT_TRUE(window);
  bool answered = false;
  shell.on_loop([&] {
    // The command is one the handler would resolve, so silence can only come from the wrong key.
    // An unknown name with a good key would still get a "not found" answer.
    platform::PageCall call{fake::page_message("known", "{}", "not-the-key"), "https://example.com/",
                            [&](bool, std::string) { answered = true; }};
    window->state()->page_call(std::move(call));
  });
  EXPECT_FALSE(answered);
}

TEST(Runtime, InitScriptsKeepTheirOrderAndFrameFlag) {
  static const char* kLabel = "scripts";
  SetupHook hook = [](App& app) -> Result<> {
    // The window is configured with its create flag off, so start-up leaves it to this hook.
    // Building it from the configuration here lets scripts be added before the page exists.
    auto builder = app.window_builder(app.config().windows.at(0));
    // An error returned from the hook ends the run as a fatal error, so a failed step cannot pass
    // unnoticed.
    if (!builder) return std::unexpected(builder.error());
    builder->add_initialization_script("first()", true).add_initialization_script("second()", false);
    auto window = builder->build();
    if (!window) return std::unexpected(window.error());
    return {};
  };
  Context context = context_with({record(kLabel, false)});
  context.config.app.global_page_api = true;
  context.global_scripts = {"globalLib()"};
  FakeShell shell(std::move(context), nullptr, hook);
  auto created = Recorder::get().created();
  ASSERT_EQ(created.size(), 1U);
  const auto& scripts = created[0].init_scripts;
  // Positions are counted from the end, so scripts the shell puts in front do not matter. This
  // check also keeps size() - 3 from wrapping round, as the size is unsigned.
  ASSERT_GE(scripts.size(), 3U);
  EXPECT_EQ(scripts[scripts.size() - 3].source, "globalLib()");
  EXPECT_EQ(scripts[scripts.size() - 2].source, "first()");
  EXPECT_TRUE(scripts[scripts.size() - 2].top_frame_only);
  EXPECT_EQ(scripts[scripts.size() - 1].source, "second()");
  EXPECT_FALSE(scripts[scripts.size() - 1].top_frame_only);
}

}  // namespace
}  // namespace shell
