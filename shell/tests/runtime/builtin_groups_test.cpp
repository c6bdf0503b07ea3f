// Page calls end to end on the fake backend: call key, admission and the built-in groups.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fake/fake_shell.hpp"
#include "shell/access.hpp"

namespace shell {
namespace {

using fake::FakeShell;
using fake::Recorder;

// Sends page messages through a window on the fake backend and checks the replies and the recorded
// backend operations. context_with_policy supplies the grants, the PageCalls fixture builds one
// window under them, and call runs a message on the shell's loop and returns what the reply
// callback stored. Recorder is reached through a static get, not through the fixture, so tests
// reset it or count from a size taken just before. Listeners pile up within a test until a new
// document is committed.
Context context_with_policy() {
  Context context;
  context.config.identity.identifier = "org.example.test";
  context.package_info.name = "Example";
  context.package_info.version = SemVer{2, 3, 4, "", ""};
  auto capability = parse_capability(R"({"identifier": "t", "windows": ["main"], "local": true,
      "remote": {"urls": ["https://example.com"]},
      "permissions": ["core:default", "core:window:allow-start-dragging", "core:window:allow-close"]})");
  auto policy = AccessPolicy::resolve(builtin_manifests(), {*capability});
  context.access_policy = std::make_shared<const AccessPolicy>(std::move(*policy));
  return context;
}

class PageCalls : public ::testing::Test {
 protected:
  PageCalls() : shell_(context_with_policy()) {
    WindowConfig main;
    // Must be the label that the capability names, or its grants would not apply to this window.
    main.label = "main";
    window_ = *shell_.build_window(main);
  }

  // Returns the reply, or an Answer with settled still false if the callback never ran. An empty
  // key is replaced by the shell's own call key, so a message with an empty key cannot be sent
  // through this helper.
  fake::Answer call(const std::string& command, const std::string& payload = "{}",
                    const std::string& url = "https://example.com/page", std::string key = "") {
    fake::Answer answer;
    if (key.empty()) key = shell_.runtime().call_key();
    // The callback writes to the local answer by reference, so this helper suits only commands
    // that reply before on_loop returns.
    shell_.on_loop([&] {
      platform::PageCall page_call{fake::page_message(command, payload, key), url,
                                   [&](bool ok, std::string body) {
                                     answer = {true, ok, std::move(body)};
                                   }};
      window_->state()->page_call(std::move(page_call));
    });
    return answer;
  }

  FakeShell shell_;
  // Filled in the constructor body, because the window can only be built once shell_ exists.
  // Declared after shell_, it is also destroyed before it.
  std::optional<Window> window_;
};

TEST_F(PageCalls, BuiltInCommandsAnswerWithJson) {
  // Paths are joined with the platform's separator ("\\" in JSON on Windows).
  const std::string sep = std::filesystem::path::preferred_separator == '/' ? "/" : "\\\\";
  // Joining also resolves the dots: "a", "b/../c" and "d.txt" give a/c/d.txt, with b gone.
  const std::string joined_path = "\"a" + sep + "c" + sep + "d.txt\"";
  struct Case {
    std::string command, payload, body;
    // When false, body is the bare error text; when true, it is JSON, so that a string result
    // carries its quotes.
    bool ok;
  };
  // The point at x 5000 lies beyond the one monitor, 1920 wide from 0, and the answer is null
  // rather than an error. A command that does not exist is "not found", while an existing one
  // without a grant is "not allowed by ACL".
  const std::vector<Case> cases = {
      {"plugin:window|is_maximized", "{}", "false", true},
      {"plugin:window|inner_size", "{}", R"({"height":800,"width":1280})", true},
      {"plugin:window|title", "{}", R"("main")", true},
      {"plugin:window|get_all_windows", "{}", R"(["main"])", true},
      {"plugin:window|primary_monitor", "{}",
       R"({"name":"FAKE-1","position":{"x":0,"y":0},"scaleFactor":1.0,"size":{"height":1080,"width":1920}})",
       true},
      {"plugin:window|monitor_from_point", R"({"x": 5000, "y": 1})", "null", true},
      {"plugin:window|monitor_from_point", R"({"y": 1})", "argument `x` must be a number", false},
      {"plugin:window|is_visible", R"({"label": "nope"})", "window `nope` not found", false},
      {"plugin:window|is_visible", R"({"label": 7})", "argument `label` must be a string", false},
      {"plugin:app|name", "{}", R"("Example")", true},
      {"plugin:app|version", "{}", R"("2.3.4")", true},
      {"plugin:app|identifier", "{}", R"("org.example.test")", true},
      {"plugin:path|join", R"({"paths": ["a", "b/../c", "d.txt"]})", joined_path, true},
      {"plugin:path|join", R"({"paths": "a"})", "argument `paths` must be a list of strings", false},
      {"plugin:path|extname", R"({"path": "x/archive.tar.gz"})", R"("gz")", true},
      {"plugin:path|basename", "not json at all", "the call's arguments are not valid JSON", false},
      {"plugin:image|new", "{}", "Command new not found", false},
      {"plugin:menu|append", "{}", "Command append not found", false},
      {"plugin:window|maximize", "{}", "Command plugin:window|maximize not allowed by ACL", false},
      {"plugin:__shell__|fetch_channel", R"({"id": 7})", "channel 7 not found", false},
      {"plugin:event|listen", R"({"event": "ping"})", "argument `handler` must be a listener id", false},
  };
  for (const auto& c : cases) {
    auto answer = call(c.command, c.payload);
    EXPECT_TRUE(answer.settled) << c.command;
    EXPECT_EQ(answer.ok, c.ok) << c.command << " " << c.payload;
    EXPECT_EQ(answer.body, c.body) << c.command << " " << c.payload;
  }
}

TEST_F(PageCalls, DragRegionCommandsMoveAndToggle) {
  // The whole list is compared below, so operations recorded earlier, such as by the fixture's
  // setup, have to go first.
  Recorder::get().reset();
  EXPECT_EQ(call("plugin:window|start_dragging").body, "null");
  // The toggle asks for the state first: the first call finds a normal window and maximizes it,
  // the second finds it maximized and undoes that. It works although plugin:window|maximize itself
  // is refused to this page.
  EXPECT_EQ(call("plugin:window|internal_toggle_maximize").body, "null");
  EXPECT_EQ(call("plugin:window|internal_toggle_maximize").body, "null");
  EXPECT_EQ(Recorder::get().operations(),
            (std::vector<std::string>{"main: start_dragging", "main: is_maximized", "main: maximize",
                                      "main: is_maximized", "main: unmaximize"}));
}

TEST_F(PageCalls, EventsReachListeningPagesAsData) {
  // The reply repeats the handler id, and the same 3 comes back as "id" in the delivered message.
  EXPECT_EQ(call("plugin:event|listen", R"({"event": "ping", "handler": 3})").body, "3");
  Recorder::get().reset();
  EXPECT_EQ(
      call("plugin:event|emit", R"({"event": "ping", "payload": "</script><script>alert(1)</script>"})").body,
      "null");
  // Nobody listens for "other", so this succeeds without posting a message; the single operation
  // expected below proves it.
  EXPECT_EQ(call("plugin:event|emit", R"({"event": "other"})").body, "null");
  EXPECT_EQ(
      Recorder::get().operations(),
      (std::vector<std::string>{
          R"(main: post_message {"event":"ping","id":3,"payload":"</script><script>alert(1)</script>"})"}));
}

TEST_F(PageCalls, RepliesAreJsonDataEvenWhenTheyHoldScriptText) {
  // A path argument full of quotes and script comes back as one JSON string, escaped.
  auto answer = call("plugin:path|normalize", R"({"path": "\"<img src=x onerror=x()>\"+alert(1)+\""})");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.body, R"("\"<img src=x onerror=x()>\"+alert(1)+\"")");
}

TEST_F(PageCalls, AWrongKeyGetsNoReplyAtAll) {
  auto answer =
      call("plugin:window|is_maximized", "{}", "https://example.com/", "0123456789abcdef0123456789abcdef");
  // Checks that the callback was not called at all, which differs from a reply with ok false.
  EXPECT_FALSE(answer.settled);
  // The key must match in full: with a space in front, the right 32 characters are refused as
  // well.
  answer = call("plugin:window|is_maximized", "{}", "https://example.com/",
                std::string(" ") + shell_.runtime().call_key());
  EXPECT_FALSE(answer.settled);
}

#ifndef _WIN32  // the temporary folder comes from TMPDIR on POSIX systems only
TEST_F(PageCalls, APathThatIsNotUtf8IsAnsweredWithTheReplacementCharacter) {
  const char* old = std::getenv("TMPDIR");
  // Copied at once, because the text that getenv points to may not survive the setenv below.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("TMPDIR", "/tmp/caf\xe9-\xff", 1);  // Latin-1 bytes, as an old system may have them
  auto answer = call("plugin:path|resolve_directory", R"({"directory": "temp"})");
  // Put back before the checks. The null test keeps an unset variable apart from an empty one, so
  // that an unset TMPDIR is removed again.
  if (old != nullptr) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  EXPECT_TRUE(answer.ok) << answer.body;
  // The bytes E9 and FF are each replaced by one U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(answer.body, "\"/tmp/caf\xEF\xBF\xBD-\xEF\xBF\xBD\"");
}
#endif

TEST_F(PageCalls, ListenersAndEmitsAreBounded) {
  // Event names of at most 256 bytes.
  EXPECT_TRUE(
      call("plugin:event|listen", R"({"event": ")" + std::string(256, 'e') + R"(", "handler": 1})").ok);
  auto long_name =
      call("plugin:event|listen", R"({"event": ")" + std::string(257, 'e') + R"(", "handler": 2})");
  EXPECT_FALSE(long_name.ok);
  EXPECT_EQ(long_name.body, "the event name is longer than 256 bytes");
  // At most 1,000 listeners per document; the 1,001st is refused, and a new document starts afresh.
  for (int id = 2; id <= 1000; ++id) {
    ASSERT_TRUE(
        call("plugin:event|listen", R"({"event": "flood", "handler": )" + std::to_string(id) + "}").ok)
        << id;
  }
  auto too_many = call("plugin:event|listen", R"({"event": "flood", "handler": 1001})");
  EXPECT_FALSE(too_many.ok);
  EXPECT_EQ(too_many.body, "this page already has 1000 event listeners");
  // 999 listeners of "flood": a 16 KiB payload reaches them (16 MB in all), a 17 KiB one is refused
  // before anything is sent.
  std::size_t before = Recorder::get().operations().size();
  const std::string small(16 * 1024, 'x');
  EXPECT_TRUE(call("plugin:event|emit", R"({"event": "flood", "payload": ")" + small + R"("})").ok);
  EXPECT_EQ(Recorder::get().operations().size() - before, 999U);
  before = Recorder::get().operations().size();
  // 17,408 bytes times 999 listeners is 17,390,592, above the 16,777,216 of 16 MiB; the 16,384
  // bytes sent before came to 16,367,616 and passed.
  const std::string large(17 * 1024, 'x');
  auto refused = call("plugin:event|emit", R"({"event": "flood", "payload": ")" + large + R"("})");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.body, "the event's payload times its listeners in one page is more than 16 MiB");
  EXPECT_EQ(Recorder::get().operations().size(), before);
  // Called on the window's state directly, in place of a real navigation. It frees all the places,
  // so the id 1001 refused above is now accepted.
  window_->state()->document_committed();
  EXPECT_TRUE(call("plugin:event|listen", R"({"event": "flood", "handler": 1001})").ok);
}

TEST(CallKey, IsSixteenRandomBytesPerRun) {
  FakeShell one(Context{});
  const std::string first = one.runtime().call_key();
  FakeShell two(Context{});
  // Two hex digits a byte, so 16 bytes make 32 characters.
  EXPECT_EQ(first.size(), 32U);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Both shells live in the same process, so the key has to be made per runtime and not once per
  // process.
  EXPECT_NE(first, two.runtime().call_key());
}

}  // namespace
}  // namespace shell
