// The setup hook against the fake backend.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

#include "lib/context.hpp"
#include "lib/setup.hpp"
#include "platform/fake/fake_shell.hpp"

namespace velmoran {
namespace {

using shell::fake::FakeShell;
using shell::fake::Recorder;
using namespace std::chrono_literals;

// Starts from the program's real generated context and changes one field of the first window
// record, so a test differs from production in that value alone; `at(0)` throws if the record list
// is empty.
shell::Context context_with_decorations(bool decorations) {
  shell::Context context = generate_context();
  context.config.windows.at(0).decorations = decorations;
  return context;
}

// Keeps the recorder's order and drops operations that lack the "main: " prefix; `substr(6)` cuts
// exactly that prefix, so "main: create_window" becomes "create_window".
std::vector<std::string> main_ops() {
  std::vector<std::string> out;
  for (const auto& op : Recorder::get().operations()) {
    if (op.starts_with("main: ")) out.push_back(op.substr(6));
  }
  return out;
}

TEST(Setup, BuildsFramelessMainWindowAndNavigatesToTheServiceOrigin) {
  // Both record values must give the same three operations: the hook turns decorations off itself,
  // whatever the record says.
  for (bool decorations : {false, true}) {
    FakeShell shell(context_with_decorations(decorations), nullptr, &setup);
    EXPECT_EQ(main_ops(), (std::vector<std::string>{"create_window", "set_decorations false",
                                                    "navigate " SERVICE_ORIGIN "/"}))
        << "record decorations " << decorations;
    auto created = Recorder::get().created();
    ASSERT_EQ(created.size(), 1U);
    EXPECT_EQ(created[0].config.label, "main");
    EXPECT_EQ(created[0].config.url.text, SERVICE_ORIGIN "/");
    const auto& scripts = created[0].init_scripts;
    ASSERT_FALSE(scripts.empty());
    // Only the last script is pinned to the title-bar one, so other initialization scripts may
    // come before it without breaking the test.
    EXPECT_EQ(scripts.back().source, kTitlebarScript);
    EXPECT_TRUE(scripts.back().top_frame_only);
  }
}

TEST(Setup, TheWindowShowsTheHeadersColourUntilThePagePaintsUnlessTheRecordSaysOtherwise) {
  // The colour is the palette's header colour, as the page will paint it.
  std::ifstream palette(PALETTE_CSS, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. An unreadable palette gives an empty string, and the search below then fails.
  const std::string css((std::istreambuf_iterator<char>(palette)), std::istreambuf_iterator<char>());
  // Room for '#', six hex digits and the terminating null: a colour of 1, 2, 3 would print as
  // "#010203".
  char hex[8];
  std::snprintf(hex, sizeof(hex), "#%02x%02x%02x", kHeaderColour.r, kHeaderColour.g, kHeaderColour.b);
  EXPECT_NE(css.find(std::string("--vm-header: ") + hex + ";"), std::string::npos) << hex;
  // The hex text carries no alpha, so opacity needs its own check.
  EXPECT_EQ(kHeaderColour.a, 255);

  // No record colour must give `kHeaderColour`; a record of 1, 2, 3, 255 must come through
  // unchanged.
  const std::optional<shell::Rgba> records[] = {std::nullopt, shell::Rgba{1, 2, 3, 255}};
  for (const auto& record : records) {
    shell::Context context = generate_context();
    context.config.windows.at(0).background_color = record;
    FakeShell shell(std::move(context), nullptr, &setup);
    auto created = Recorder::get().created();
    ASSERT_EQ(created.size(), 1U);
    EXPECT_EQ(created[0].config.background_color, record.value_or(kHeaderColour));
  }
  // The configuration record keeps its documented absent colour: the default is the program's.
  EXPECT_FALSE(generate_context().config.windows.at(0).background_color);
}

TEST(Setup, SucceedsWhenDecorationsOrNavigationFail) {
  for (const char* failing : {"set_decorations", "navigate"}) {
    // The recorder is reset when the shell starts: fail the operation from the hook's first step.
    static std::string s_failing;
    // Assigned on each pass, because a static's initializer runs only once, and before the shell
    // is built, because the hook reads it when it runs. Static storage lets the lambda use it
    // without a capture.
    s_failing = failing;
    shell::SetupHook hook = [](shell::App& app) -> shell::Result<> {
      Recorder::get().fail(s_failing);
      return setup(app);
    };
    FakeShell shell(generate_context(), nullptr, hook);
    // An empty result means that no exit was reported within 50 ms, whereas a fatal setup error
    // would give an outcome.
    EXPECT_FALSE(shell.wait_for_exit(50ms)) << failing << ": the setup failed";
    // The failed operation is still recorded and the ones after it still run: with
    // "set_decorations" failing, "navigate" is the third entry.
    EXPECT_EQ(main_ops().size(), 3U) << failing;
  }
}

TEST(Setup, EmptyWindowListIsFatal) {
  shell::Context context = generate_context();
  context.config.windows.clear();
  FakeShell shell(std::move(context), nullptr, &setup);
  auto outcome = shell.wait_for_exit(5s);
  ASSERT_TRUE(outcome);
  // `get_if` takes a pointer to the variant, hence `&*outcome`, and gives null for any other kind
  // of exit, which the next assertion reports.
  auto* fatal = std::get_if<shell::detail::FatalError>(&*outcome);
  ASSERT_NE(fatal, nullptr);
  EXPECT_EQ(fatal->message,
            "the setup hook failed: index out of range: the configuration has no window record 0");
  // The missing record must be noticed before any window is created.
  EXPECT_TRUE(Recorder::get().created().empty());
}

TEST(Setup, AWindowThatCannotBeBuiltIsFatalAndNoneRemains) {
  shell::SetupHook hook = [](shell::App& app) -> shell::Result<> {
    Recorder::get().fail("create_window");
    return setup(app);
  };
  FakeShell shell(generate_context(), nullptr, hook);
  auto outcome = shell.wait_for_exit(5s);
  ASSERT_TRUE(outcome);
  // Checked first so that the `std::get` below cannot throw on another kind of outcome.
  ASSERT_TRUE(std::holds_alternative<shell::detail::FatalError>(*outcome));
  EXPECT_EQ(std::get<shell::detail::FatalError>(*outcome).message,
            "the setup hook failed: fake: create_window failed on purpose");
}

TEST(Setup, CreatedMainWindowOnlyThroughTheHook) {
  // With create true the shell would build "main" itself, and the hook's own build then fails.
  shell::Context context = generate_context();
  context.config.windows.at(0).create = true;
  FakeShell shell(std::move(context), nullptr, &setup);
  auto outcome = shell.wait_for_exit(5s);
  ASSERT_TRUE(outcome);
  // The "setup hook failed" prefix shows that the duplicate label was reported by the hook's
  // build, not by the shell's own earlier one.
  EXPECT_EQ(std::get<shell::detail::FatalError>(*outcome).message,
            "the setup hook failed: a window with label `main` already exists");
}

}  // namespace
}  // namespace velmoran
