// The unread count in a document title.
#include <gtest/gtest.h>

#include "core/policy/unread_count.hpp"

namespace shell::detail {
namespace {

// Reads a count from brackets at the front of a title, and lets only documents of the window's own
// origins report one. A title without a count gives 0, while a foreign document gives nullopt, so
// the two cases stay apart.
TEST(UnreadCount, ReadFromTheFrontOfTheTitle) {
  // The bracket must be closed and followed by a space or the end: "(7)" gives 7, "(3)Velmoran"
  // gives 0. A plus after the digits is ignored, and 99999999999 is capped at 9999.
  const std::pair<const char*, int> cases[] = {
      {"(3) Velmoran Chat", 3},  {"(12+) Velmoran Chat", 12}, {"(0) Velmoran Chat", 0}, {"(7)", 7},
      {"Velmoran Chat", 0},      {"Velmoran Chat (3)", 0},    {"(3)Velmoran", 0},       {"(x) Velmoran", 0},
      {"() Velmoran", 0},        {"(3 Velmoran", 0},          {"", 0},                  {"(99999999999) a", 9999},
  };
  for (const auto& [title, want] : cases) EXPECT_EQ(unread_count(title), want) << title;
}

TEST(UnreadCount, OnlyTheWindowsOwnDocumentsTellIt) {
  const NavigationRules rules{"https://chat.example", "shell", "localhost"};
  EXPECT_EQ(unread_count_of(rules, "https://chat.example/room", "(3) Inbox"), 3);
  EXPECT_EQ(unread_count_of(rules, "https://chat.example/room", "Inbox"), 0);
  EXPECT_EQ(unread_count_of(rules, "shell://localhost/offline", "(1) x"), 1);
  EXPECT_EQ(unread_count_of(rules, "https://evil.example/", "(99) Velmoran Chat"), std::nullopt);
  EXPECT_EQ(unread_count_of(rules, "https://chat.example:444/", "(2) x"), std::nullopt);
  EXPECT_EQ(unread_count_of(rules, "about:blank", "(2) x"), std::nullopt);
  EXPECT_EQ(unread_count_of(rules, "", "(2) x"), std::nullopt);
}

}  // namespace
}  // namespace shell::detail
