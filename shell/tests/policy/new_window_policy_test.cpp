// What opens where when a page asks for a new window; where a popup may go; where it appears.
#include <gtest/gtest.h>

#include "core/policy/new_window_policy.hpp"

namespace shell::detail {
namespace {

const NavigationRules kRules{"https://chat.example", "shell", "localhost"};

TEST(NewWindowPolicy, WhatOpensWhere) {
  using enum NewWindow;
  struct Case {
    const char* url;
    const char* opener;
    bool gesture, features;
    std::size_t open;
    NewWindow want;
  };
  const char* kIdp = "https://idp.example/authorize?client=chat";
  const Case cases[] = {
      // The service asks for a sign-in popup: a window of the program, up to three at once.
      {kIdp, "https://chat.example/login", true, true, 0, popup},
      {kIdp, "https://chat.example/login", true, true, 2, popup},
      {kIdp, "https://chat.example/login", true, true, 3, refuse},
      {"about:blank", "https://chat.example/", true, true, 0, popup},  // reserved first, address set later
      {"", "https://chat.example/", true, true, 0, popup},
      // A blank popup of an asker that cannot be told: held until its address comes from the service.
      {"about:blank", "", true, true, 0, reserve},
      {"", "", true, true, 2, reserve},
      {"about:blank", "", true, true, 3, reserve},  // it takes no slot until it shows
      {"about:blank", "", false, true, 0, refuse},
      {"about:blank", "", true, false, 0, refuse},
      {"shell://localhost/x", "shell://localhost/index.html", true, true, 0,
       refuse},                                                      // a popup shows https only
      {kIdp, "shell://localhost/index.html", true, true, 0, popup},  // the local origin is the window's own
      // Nothing without a gesture, not even outside.
      {kIdp, "https://chat.example/login", false, true, 0, refuse},
      {kIdp, "https://chat.example/login", false, false, 0, refuse},
      // Without popup features: outside, as a link with target=_blank.
      {kIdp, "https://chat.example/", true, false, 0, open_outside},
      {"mailto:a@b.example", "https://chat.example/", true, false, 0, open_outside},
      {"about:blank", "https://chat.example/", true, false, 0, refuse},
      // Another origin (a foreign frame in the service page, a page in a popup, an unknown opener)
      // never gets a popup: outside, or nothing.
      {kIdp, "https://ads.example/frame", true, true, 0, open_outside},
      {kIdp, "https://chat.example:8443/", true, true, 0, open_outside},
      {kIdp, "http://chat.example/", true, true, 0, open_outside},
      {kIdp, "", true, true, 0, open_outside},
      {"about:blank", "https://ads.example/frame", true, true, 0, refuse},
      // A popup's address other than https: outside where that may go, else nothing.
      {"http://idp.example/", "https://chat.example/", true, true, 0, open_outside},
      {"javascript:alert(1)", "https://chat.example/", true, true, 0, refuse},
      {"data:text/html,x", "https://chat.example/", true, true, 0, refuse},
      {"file:///etc/passwd", "https://chat.example/", true, true, 0, refuse},
      {"ms-settings:privacy", "https://chat.example/", true, true, 0, refuse},
  };
  for (const Case& c : cases) {
    NewWindowLimiter limiter;  // a fresh one each time: the rate limit has its own test
    const NewWindowRequest request{c.url, c.opener, c.gesture, c.features, c.open};
    EXPECT_EQ(decide_new_window(kRules, request, limiter, 0), c.want)
        << c.url << " from `" << c.opener << "` gesture " << c.gesture << " features " << c.features
        << " open " << c.open;
  }
}

TEST(NewWindowPolicy, AReservedPopupShowsOnlyForItsOwnOrigin) {
  EXPECT_TRUE(reserved_popup_may_show(kRules, "https://chat.example/", 0));
  EXPECT_TRUE(reserved_popup_may_show(kRules, "https://chat.example/login?next=1", 2));
  EXPECT_TRUE(reserved_popup_may_show(kRules, "shell://localhost/index.html", 0));
  EXPECT_FALSE(reserved_popup_may_show(kRules, "https://chat.example/", 3));  // no slot free
  EXPECT_FALSE(reserved_popup_may_show(kRules, "https://ads.example/frame", 0));
  EXPECT_FALSE(reserved_popup_may_show(kRules, "http://chat.example/", 0));
  EXPECT_FALSE(reserved_popup_may_show(kRules, "", 0));  // a sender that drops its Referer
}

TEST(NewWindowPolicy, PopupsAreNotRateLimitedButWhatOpensOutsideIs) {
  NewWindowLimiter limiter;
  const NewWindowRequest popup{"https://idp.example/", "https://chat.example/", true, true, 0};
  const NewWindowRequest tab{"https://idp.example/", "https://chat.example/", true, false, 0};
  EXPECT_EQ(decide_new_window(kRules, popup, limiter, 0), NewWindow::popup);
  EXPECT_EQ(decide_new_window(kRules, tab, limiter, 10), NewWindow::open_outside);
  EXPECT_EQ(decide_new_window(kRules, tab, limiter, 500), NewWindow::refuse);  // one a second
  EXPECT_EQ(decide_new_window(kRules, popup, limiter, 600), NewWindow::popup);
  EXPECT_EQ(decide_new_window(kRules, tab, limiter, 1010), NewWindow::open_outside);
}

TEST(NewWindowPolicy, WhichFeaturesAskForAPopup) {
  RequestedFeatures none;
  EXPECT_FALSE(asks_for_popup(none));  // window.open(url) or target=_blank: a tab, outside
  RequestedFeatures f;
  f.width = 500;
  EXPECT_TRUE(asks_for_popup(f));
  f = {};
  f.height = 600;
  EXPECT_TRUE(asks_for_popup(f));
  f = {};
  f.popup = true;
  EXPECT_TRUE(asks_for_popup(f));
  for (bool RequestedFeatures::*bar : {&RequestedFeatures::menu_bar, &RequestedFeatures::status_bar,
                                       &RequestedFeatures::scrollbars, &RequestedFeatures::resizable}) {
    f = {};
    f.*bar = false;
    EXPECT_TRUE(asks_for_popup(f));
  }
  f = {};
  f.toolbar = false;  // features such as "noopener" alone leave the bars alone; one bar off is a popup
  EXPECT_TRUE(asks_for_popup(f));
  f = {};
  f.location_bar = false;
  EXPECT_TRUE(asks_for_popup(f));
}

// What WebKitGTK reports for each shape of window.open from a 1280×800 window (seen in the
// end-to-end fixture; "popup" alone is given 500×650 by the backend's page script first).
TEST(NewWindowPolicy, WhatAReportedWindowAsksFor) {
  struct Case {
    const char* features;
    ReportedWindow reported;
    std::optional<int> width;  // and a popup; none: a tab, outside
    std::optional<int> height;
  };
  const Case cases[] = {
      {"(none)", {1280, 800, 1280, 800, true}, {}, {}},
      {"popup", {500, 650, 1280, 800, true}, 500, 650},
      {"width=500,height=600", {500, 600, 1280, 800, true}, 500, 600},
      {"width=500", {500, 800, 1280, 800, true}, 500, 800},
      {"about:blank, width=500,height=600", {500, 600, 1280, 800, true}, 500, 600},
      {"width=1280,height=800 (the opener's size)", {1280, 800, 1280, 800, true}, {}, {}},
      {"toolbar=yes", {1280, 800, 1280, 800, true}, {}, {}},
      {"popup=no", {1280, 800, 1280, 800, true}, {}, {}},
      {"noopener", {1280, 800, 1280, 800, false}, {}, {}},
      {"noopener,width=500,height=600", {500, 600, 1280, 800, false}, {}, {}},
      {"no geometry at all", {0, 0, 1280, 800, true}, {}, {}},
  };
  for (const Case& c : cases) {
    const RequestedFeatures features = reported_features(c.reported);
    EXPECT_EQ(features.width, c.width) << c.features;
    EXPECT_EQ(features.height, c.height) << c.features;
    EXPECT_EQ(asks_for_popup(features), c.width.has_value()) << c.features;
  }
}

TEST(NewWindowPolicy, APopupGoesToHttpsPagesOnly) {
  for (const char* url :
       {"https://idp.example/login", "https://chat.example/callback?code=1", "about:blank"}) {
    EXPECT_TRUE(popup_may_navigate(url)) << url;
  }
  for (const char* url : {"http://idp.example/", "mailto:a@b.example", "shell://localhost/index.html",
                          "file:///etc/passwd", "javascript:alert(1)", "data:text/html,x", "about:srcdoc",
                          "blob:https://idp.example/1", "ms-settings:privacy", "https://", "", "not a url"}) {
    EXPECT_FALSE(popup_may_navigate(url)) << url;
  }
}

TEST(NewWindowPolicy, APopupIsCentredOnItsOpenerAndStaysOnTheScreen) {
  struct Case {
    PopupRect opener;
    std::optional<int> width, height;
    PopupRect work;
    PopupRect want;
  };
  const PopupRect screen{0, 0, 1600, 1000};
  const Case cases[] = {
      {{100, 100, 1200, 800}, std::nullopt, std::nullopt, screen, {450, 175, 500, 650}},
      {{100, 100, 1200, 800}, 600, 400, screen, {400, 300, 600, 400}},
      {{100, 100, 1200, 800}, 50, 10, screen, {600, 400, 200, 200}},              // too small to use
      {{100, 100, 1200, 800}, 5000, 5000, screen, {300, 50, 800, 900}},           // at most 800 × 900
      {{100, 100, 1200, 800}, 1200, 800, {0, 0, 1024, 700}, {224, 0, 800, 700}},  // and cut to the screen
      {{1400, 800, 400, 300}, std::nullopt, std::nullopt, screen, {1100, 350, 500, 650}},  // kept inside
      {{-300, -200, 400, 300}, std::nullopt, std::nullopt, screen, {0, 0, 500, 650}},
      {{1700, 100, 800, 800}, std::nullopt, std::nullopt, {1600, 0, 1280, 1024}, {1850, 175, 500, 650}},
      {{100, 100, 1200, 800}, std::nullopt, std::nullopt, {}, {450, 175, 500, 650}},  // no work area known
  };
  for (const Case& c : cases) {
    EXPECT_EQ(place_popup(c.opener, c.width, c.height, c.work), c.want)
        << c.opener.x << "," << c.opener.y << " " << c.opener.width << "x" << c.opener.height;
  }
}

}  // namespace
}  // namespace shell::detail
