// Intake of page messages: the key first, then the limits; nothing recurses on the page's text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/runtime/page_message.hpp"

namespace shell::detail {
namespace {

// Feeds raw message texts to read_page_message and checks which of three outcomes comes back: a
// call with decoded fields, a drop, or a rejection with a reason. Shape and key are decided first,
// and only a message with the right key is held against the limits and told what is wrong. The
// helpers message and nested build the inputs. A separate test covers how command names are
// written for the log.
constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

// The payload is passed as a string, so dump escapes it and the result is JSON text inside JSON.
// That is the form the intake expects: a row below with a bare object as payload is dropped.
std::string message(std::string_view cmd, std::string_view key, std::string_view payload) {
  return nlohmann::json{{"cmd", cmd}, {"key", key}, {"payload", payload}}.dump();
}

// Gives valid JSON of exactly that many arrays, nested(2) being [[]], so that the depth limit can
// be tested at its last allowed value and one beyond.
std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(PageMessage, KeyedCallsAreReadAndKeylessOnesDroppedWhateverElseIsWrong) {
  // Already kMaxMessageBytes long by itself, so the quotes and the other fields push the finished
  // message past that number.
  const std::string big(kMaxMessageBytes, 'x');
  struct Case {
    std::string text;
    Intake::Kind kind;
    // The reason for a reject, the command otherwise. A dropped message still has its command when
    // only the key was wrong, and an empty one when the text did not have the right shape.
    std::string reason_or_command;
  };
  // An unknown field such as "extra" or a second "key" spoils the shape, even though the right key
  // is there, so those rows are dropped and not rejected.
  const Case cases[] = {
      {message("plugin:window|minimize", kKey, "{\"a\":[1,{\"b\":null}]}"), Intake::Kind::call,
       "plugin:window|minimize"},
      {R"({"id":7,"cmd":"c","key":")" + std::string(kKey) + R"(","payload":"{}","url":"https://x/"})",
       Intake::Kind::call, "c"},
      // Without the valid key: dropped, over a limit or not.
      {message("c", "", "{}"), Intake::Kind::drop, "c"},
      {message("c", kKey.substr(1), "{}"), Intake::Kind::drop, "c"},
      {message("c", std::string(kKey) + "0", "{}"), Intake::Kind::drop, "c"},
      {message("c", "wrong", nested(100000)), Intake::Kind::drop, "c"},
      {message("c", "wrong", "\"" + big + "\""), Intake::Kind::drop, "c"},
      {R"({"cmd":"c","payload":"{}"})", Intake::Kind::drop, "c"},
      // Not a message of the transport's shape at all: dropped, even with the key inside.
      {std::string(100000, '[') + "\"" + std::string(kKey) + "\"", Intake::Kind::drop, ""},
      {R"({"cmd":"c","key":")" + std::string(kKey) + R"(","payload":{}})", Intake::Kind::drop, ""},
      {R"({"cmd":"c","key":")" + std::string(kKey) + R"(","extra":"x"})", Intake::Kind::drop, ""},
      {R"({"cmd":"c","key":"x","key":")" + std::string(kKey) + R"("})", Intake::Kind::drop, ""},
      {"", Intake::Kind::drop, ""},
      {"{\"cmd\":\"c\"", Intake::Kind::drop, ""},
      // Keyed, over a limit or malformed: refused with a reason.
      {message("c", kKey, nested(kMaxPayloadDepth + 1)), Intake::Kind::reject,
       "the call's arguments are too deeply nested"},
      {message("c", kKey, nested(100000)), Intake::Kind::reject,
       "the call's arguments are too deeply nested"},
      {message("c", kKey, "\"" + big + "\""), Intake::Kind::reject, "the call's arguments are too large"},
      {message("c", kKey, "{\"a\":"), Intake::Kind::reject, "the call's arguments are not valid JSON"},
      {R"({"key":")" + std::string(kKey) + R"("})", Intake::Kind::reject, "the call names no command"},
      // Brackets inside strings do not count as nesting.
      {message("c", kKey, "[\"" + std::string(200, '[') + "\\\"[\"]"), Intake::Kind::call, "c"},
      {message("c", kKey, nested(kMaxPayloadDepth)), Intake::Kind::call, "c"},
  };
  for (const Case& c : cases) {
    const Intake intake = read_page_message(c.text, kKey);
    // Some rows run to 100,000 characters and more, so only the first 80 go into a failure
    // message.
    const std::string shown = c.text.substr(0, 80);
    EXPECT_EQ(intake.kind, c.kind) << shown;
    if (c.kind == Intake::Kind::reject) {
      EXPECT_EQ(intake.reason, c.reason_or_command) << shown;
    } else {
      EXPECT_EQ(intake.message.command, c.reason_or_command) << shown;
    }
  }
}

TEST(PageMessage, StringsAreDecodedAndTheArgumentsTravelAsText) {
  const std::string text = R"({"id":42,"cmd":"a\"b\\c\u00e9\ud83d\ude00\ud800x","key":")" +
                           std::string(kKey) +
                           R"(","payload":"{\"n\":[1,2]}","url":"https://chat.example/p?q=1"})";
  const Intake intake = read_page_message(text, kKey);
  ASSERT_EQ(intake.kind, Intake::Kind::call);
  EXPECT_EQ(intake.message.command, "a\"b\\c\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBDx");
  // One layer of escaping is gone, but the arguments are still JSON text and not a parsed value.
  EXPECT_EQ(intake.message.payload, "{\"n\":[1,2]}");
  EXPECT_EQ(intake.message.url, "https://chat.example/p?q=1");
  EXPECT_EQ(intake.message.id, 42);
  // No arguments: an empty object.
  EXPECT_EQ(read_page_message(R"({"cmd":"c","key":")" + std::string(kKey) + "\"}", kKey).message.payload,
            "{}");
}

TEST(PageMessage, CommandNamesAreEscapedAndCutForTheLog) {
  EXPECT_EQ(escape_for_log("plugin:window|minimize"), "plugin:window|minimize");
  // Works on bytes, so a two-byte letter gives \xc3\xa9. The backslash is escaped too, as \x5c, so
  // a name that holds the literal text \x0a cannot be mistaken for an escaped line break.
  EXPECT_EQ(escape_for_log("a\nb\x1b[31m\\\xC3\xA9"), "a\\x0ab\\x1b[31m\\x5c\\xc3\\xa9");
  // The dots come on top of the 64 characters kept, making 67 in all.
  EXPECT_EQ(escape_for_log(std::string(200, 'x')), std::string(64, 'x') + "...");
}

}  // namespace
}  // namespace shell::detail
