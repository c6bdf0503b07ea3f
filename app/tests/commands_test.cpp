// The command table against the fake backend, through the shell's dispatch.
#include <gtest/gtest.h>

#include "lib/commands.hpp"
#include "platform/fake/fake_shell.hpp"

namespace velmoran {
namespace {

using shell::fake::FakeShell;
using shell::fake::Recorder;
using namespace std::chrono_literals;

// Only the identifier is filled in; the windows come from records that the fixture's constructor
// makes itself.
shell::Context two_windows() {
  shell::Context context;
  context.config.identity.identifier = "com.velmoran.chat";
  return context;
}

// Each test starts with a fresh shell and two windows: "main" makes the calls, "other" is the
// bystander that shows whether a command reached the wrong window.
class CommandTable : public ::testing::Test {
 protected:
  CommandTable() : shell_(two_windows(), &handle_command) {
    shell::WindowConfig main;
    main.label = "main";
    shell::WindowConfig other;
    other.label = "other";
    main_ = *shell_.build_window(main);
    other_ = *shell_.build_window(other);
  }

  // Sends the command as the web view of "main", so handle_command sees that window as the caller;
  // on_loop picks whether the call is made on the loop or off it.
  shell::fake::Answer call(const std::string& command, const std::string& payload = "{}", bool on_loop = true) {
    return shell_.dispatch(main_->webview(), command, payload, on_loop);
  }

  // Recorded operations read "label: operation". The label, colon and space are cut off, so "main:
  // minimize" gives "minimize" (substr(6)), and the constructor's create_window entries are
  // dropped to leave what happened afterwards, in order.
  std::vector<std::string> ops_of(const std::string& label) {
    std::vector<std::string> out;
    for (const auto& op : Recorder::get().operations()) {
      if (op.starts_with(label + ": ") && !op.ends_with("create_window")) out.push_back(op.substr(label.size() + 2));
    }
    return out;
  }

  // Declared before the windows: it must exist when the constructor builds them, and it is
  // destroyed after them.
  FakeShell shell_;
  std::optional<shell::Window> main_;
  std::optional<shell::Window> other_;
};

TEST_F(CommandTable, EachCommandActsOnTheCallingWindowAndRepliesNull) {
  struct Case {
    const char* command;
    std::vector<std::string> ops;
  };
  // Each command is called twice, on the loop and off it: the whole recorded sequence is compared,
  // so an operation the off-loop path dropped shows.
  const Case cases[] = {
      {"minimize_window", {"minimize", "minimize"}},
      {"start_drag_window", {"start_dragging", "start_dragging"}},
      {"toggle_maximize_window", {"is_maximized", "maximize", "is_maximized", "unmaximize"}},
  };
  for (const auto& [command, ops] : cases) {
    Recorder::get().reset();
    // The toggle's expected list begins with maximize, so the window has to start out restored.
    if (*main_->is_maximized()) {
      ASSERT_TRUE(main_->unmaximize());
    }
    // The query and the unmaximize above are recorded too; without this second reset they would
    // head the compared sequence.
    Recorder::get().reset();
    // For the toggle, the first pass finds a restored window and maximizes it, the second finds it
    // maximized and undoes that, which gives the four expected operations.
    for (bool on_loop : {true, false}) {
      auto answer = call(command, "{}", on_loop);
      EXPECT_TRUE(answer.settled && answer.ok) << command;
      EXPECT_EQ(answer.body, "null") << command;
      shell_.on_loop([] {});  // let posted operations run
    }
    EXPECT_EQ(ops_of("main"), ops) << command;
    EXPECT_TRUE(ops_of("other").empty()) << command;
  }
}

// find_command goes by length first: "minimize_windo" (14) and " minimize_window" (16) match no
// case, while "Minimize_window" (15) reaches the comparison and fails there. handle_command then
// returns false without replying, and the shell's dispatch supplies the message.
TEST_F(CommandTable, NamesThatAreNotExactlyInTheTableAreNotFound) {
  for (const char* name : {"Minimize_window", "MINIMIZE_WINDOW", "minimize_window ", " minimize_window",
                           "minimize_windo", "minimize", "close_window\n", "toggle_maximize_windows", ""}) {
    auto answer = call(name);
    EXPECT_TRUE(answer.settled);
    EXPECT_FALSE(answer.ok) << name;
    EXPECT_EQ(answer.body, "Command " + std::string(name) + " not found");
  }
  EXPECT_TRUE(ops_of("main").empty());
}

TEST_F(CommandTable, ToggleTwiceReturnsToTheStart) {
  call("toggle_maximize_window");
  EXPECT_TRUE(*main_->is_maximized());
  call("toggle_maximize_window");
  EXPECT_FALSE(*main_->is_maximized());
  // The third and the last entries are the test's own queries; the other four come from the two
  // toggles.
  EXPECT_EQ(ops_of("main"),
            (std::vector<std::string>{"is_maximized", "maximize", "is_maximized", "is_maximized", "unmaximize",
                                      "is_maximized"}));
}

TEST_F(CommandTable, FailedQueryMaximisesAndStillRepliesNull) {
  // Starting maximized is what makes the test tell: a working query would lead to unmaximize, so a
  // final maximize shows that the failure was read as "not maximized".
  call("toggle_maximize_window");  // now maximised
  Recorder::get().fail("is_maximized");
  auto answer = call("toggle_maximize_window");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.body, "null");
  auto ops = ops_of("main");
  EXPECT_EQ(ops.back(), "maximize");
}

TEST_F(CommandTable, FailedOperationsStillReplyNull) {
  // unmaximize needs no entry, because a failing is_maximized sends the toggle to maximize.
  for (const char* op : {"minimize", "start_dragging", "maximize", "is_maximized"}) Recorder::get().fail(op);
  for (const char* command : {"minimize_window", "start_drag_window", "toggle_maximize_window"}) {
    auto answer = call(command);
    EXPECT_TRUE(answer.ok) << command;
    EXPECT_EQ(answer.body, "null") << command;
  }
}

TEST_F(CommandTable, CloseRepliesBeforeTheWindowCloses) {
  bool open_when_answered = false;
  shell::fake::Answer answer;
  // The whole call runs inside one loop turn, so a close that is posted cannot run until the
  // lambda has returned. The reply callback checks for "main: destroy" at the moment of the
  // answer.
  shell_.on_loop([&] {
    shell::Reply reply([&](bool ok, std::string body) {
      answer = {true, ok, body};
      auto ops = Recorder::get().operations();
      open_when_answered = std::count(ops.begin(), ops.end(), std::string("main: destroy")) == 0;
    });
    shell::Invoke invoke("close_window", "{}", main_->webview(), reply);
    shell_.runtime().dispatch(invoke);
    // Still open at the end of the call: the close is a later turn of the loop.
    EXPECT_TRUE(main_->state()->native != nullptr);
  });
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.body, "null");
  EXPECT_TRUE(open_when_answered);
  // An empty turn lets the posted close run before the native handle is checked.
  shell_.on_loop([] {});
  EXPECT_EQ(main_->state()->native, nullptr);
  EXPECT_NE(other_->state()->native, nullptr);
}

TEST_F(CommandTable, APayloadNamingAnotherWindowIsIgnored) {
  auto answer = call("minimize_window", R"({"window": "other", "label": "other"})");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(ops_of("main"), std::vector<std::string>{"minimize"});
  EXPECT_TRUE(ops_of("other").empty());
}

// The state carries the right label and runtime but belongs to no window. invoke.window() fails,
// and handle_command rejects with that error and returns true, so the answer is not "not found".
TEST_F(CommandTable, AWebViewWithoutItsWindowIsRejectedAndNothingRuns) {
  auto detached = std::make_shared<shell::detail::WebViewState>();
  detached->label = "main";
  detached->runtime = &shell_.runtime();
  auto answer = shell_.dispatch(shell::WebView(detached), "minimize_window", "{}", true);
  EXPECT_TRUE(answer.settled);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.body, "web view `main` is not the web view of a window created with it");
  EXPECT_TRUE(ops_of("main").empty());
}

}  // namespace
}  // namespace velmoran
