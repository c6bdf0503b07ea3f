// The unread badge from the document title and the Badging API together.
#include <gtest/gtest.h>

#include "core/policy/app_badge.hpp"
#include "core/policy/app_badge_args.hpp"

#include <nlohmann/json.hpp>

namespace shell::detail {
namespace {

using Kind = AppBadge::Kind;

const NavigationRules kRules{"https://chat.example", "shell", "localhost"};
constexpr const char* kOwn = "https://chat.example/room";

TEST(AppBadge, ReadsWhatThePageAskedFor) {
  struct Case {
    const char* args;
    bool ok;
    AppBadge badge;
  };
  const Case cases[] = {
      {R"({"contents": 3})", true, {Kind::count, 3}},
      {R"({"contents": 3.0})", true, {Kind::count, 3}},
      {R"({"contents": 0})", true, {Kind::cleared, 0}},
      {R"({"contents": null})", true, {Kind::flag, 0}},
      {R"({})", true, {Kind::flag, 0}},
      {R"({"contents": 123456})", true, {Kind::count, 9999}},
      {R"({"contents": 9007199254740991})", true, {Kind::count, 9999}},
      {R"({"contents": 9007199254740992})", false, {}},
      {R"({"contents": -1})", false, {}},
      {R"({"contents": 2.5})", false, {}},
      {R"({"contents": "3"})", false, {}},
      {R"({"contents": true})", false, {}},
      {R"([3])", false, {}},
  };
  for (const Case& c : cases) {
    auto badge = read_app_badge(nlohmann::json::parse(c.args));
    ASSERT_EQ(badge.has_value(), c.ok) << c.args;
    if (c.ok) {
      EXPECT_EQ(*badge, c.badge) << c.args;
    }
  }
}

TEST(AppBadge, TheApiStandsForTheDocumentUntilClearedAndTheTitleCountsOtherwise) {
  UnreadBadge badge;
  EXPECT_TRUE(badge.title(kRules, kOwn, "(2) Inbox"));
  EXPECT_EQ(badge.count(), 2);
  EXPECT_TRUE(badge.set({Kind::count, 3}));  // rose: attention
  EXPECT_EQ(badge.count(), 3);
  EXPECT_FALSE(badge.title(kRules, kOwn, "(5) Inbox"));  // the API's badge stands; the title waits behind it
  EXPECT_EQ(badge.count(), 3);
  EXPECT_FALSE(badge.set({Kind::count, 1}));  // fell: no attention
  EXPECT_TRUE(badge.set({Kind::count, 4}));
  EXPECT_TRUE(badge.set({}));  // cleared: the title's count again, which is higher
  EXPECT_EQ(badge.count(), 5);
  EXPECT_FALSE(badge.title(kRules, kOwn, "Inbox"));
  EXPECT_FALSE(badge.any());
  EXPECT_TRUE(badge.set({Kind::flag, 0}));  // a badge without a number still asks for attention
  EXPECT_TRUE(badge.any());
  EXPECT_EQ(badge.count(), 0);
  EXPECT_FALSE(badge.set({Kind::flag, 0}));
  EXPECT_TRUE(badge.set({Kind::count, 2}));
  EXPECT_FALSE(badge.document_committed());  // the next document starts from its title
  EXPECT_FALSE(badge.any());
}

TEST(AppBadge, AForeignDocumentsTitleLeavesTheBadgeAsItIs) {
  UnreadBadge badge;
  EXPECT_TRUE(badge.title(kRules, kOwn, "(2) Inbox"));
  EXPECT_FALSE(badge.title(kRules, "https://evil.example/", "(99) Velmoran Chat"));
  EXPECT_FALSE(badge.title(kRules, "about:blank", "Velmoran Chat"));
  EXPECT_EQ(badge.count(), 2);
  EXPECT_TRUE(badge.title(kRules, "shell://localhost/offline", "(3) x"));
  EXPECT_EQ(badge.count(), 3);
}

}  // namespace
}  // namespace shell::detail
