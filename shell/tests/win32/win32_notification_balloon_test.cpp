// The balloon's text fields: cut to their size, kept as plain text.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/win32_notification_balloon.hpp"

namespace shell::platform::win32 {
namespace {

TEST(NotificationBalloon, FieldsAreCutToTheirSizeBetweenCharacters) {
  const std::wstring face = L"\xD83D\xDE00";  // one character, two UTF-16 units
  struct Case {
    std::wstring text;
    std::size_t capacity;
    std::wstring want;
  };
  const Case cases[] = {
      {L"New message", 64, L"New message"},
      {std::wstring(63, L'a'), 64, std::wstring(63, L'a')},
      {std::wstring(64, L'a'), 64, std::wstring(63, L'a')},
      {std::wstring(300, L'b'), 256, std::wstring(255, L'b')},
      // A pair that would be cut in two goes whole; one that fits stays.
      {std::wstring(62, L'a') + face, 64, std::wstring(62, L'a')},
      {std::wstring(61, L'a') + face + L"z", 64, std::wstring(61, L'a') + face},
      // Plain text: nothing is escaped or read as markup.
      {L"<b>Ann</b> & \"Bo\" %s \\n", 64, L"<b>Ann</b> & \"Bo\" %s \\n"},
      {L"", 64, L""},
      {L"x", 1, L""},
      {L"x", 0, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_balloon_field(c.text, c.capacity), c.want) << c.text.size() << " units into " << c.capacity;
  }
}

}  // namespace
}  // namespace shell::platform::win32
