// Where the top frame may go, what opens outside, what a permission request gets.
#include <gtest/gtest.h>

#include "core/policy/navigation_policy.hpp"

namespace shell::detail {
namespace {

const NavigationRules kRules{"https://chat.example", "shell", "localhost"};

TEST(NavigationPolicy, TopLevelNavigations) {
  using enum TopNavigation;
  struct Case {
    const char* url;
    bool user, redirect, began_allowed;
    const char* sign_in;
    TopNavigation want;
  };
  const Case cases[] = {
      {"https://chat.example/", false, false, false, "", allow},
      {"https://chat.example/room/1?x#y", true, false, false, "", allow},
      {"shell://localhost/index.html", false, false, false, "", allow},
      {"shell://elsewhere/index.html", false, false, false, "", cancel},
      {"https://chat.example:444/", false, false, false, "", cancel},   // another origin of the host
      {"http://chat.example/", true, false, false, "", open_outside},   // not the service: outside
      {"https://evil.example/", true, false, false, "", open_outside},  // a link the user followed
      {"https://evil.example/", false, false, false, "", cancel},       // script set location
      {"mailto:a@b.example", true, false, false, "", cancel},           // no other scheme launches
      {"javascript:alert(1)", true, false, false, "", cancel},
      {"data:text/html,x", true, false, false, "", cancel},
      {"about:blank", false, false, false, "", cancel},
      {"not a url", true, false, false, "", cancel},
      // Sign-in: a redirect of the service's load may pass through other https origins and back.
      {"https://idp.example/login", false, true, true, "", allow},
      {"http://idp.example/login", false, true, true, "", cancel},
      {"https://idp.example/login", false, true, false, "", cancel},  // the load began elsewhere
      {"https://idp.example/step2", true, false, false, "https://idp.example", allow},
      {"https://other.example/", true, false, false, "https://idp.example", open_outside},
      {"https://chat.example/back", false, true, true, "https://idp.example", allow},
  };
  for (const Case& c : cases) {
    TopNavigationRequest request{c.url, c.user, c.redirect, c.began_allowed, c.sign_in};
    EXPECT_EQ(decide_top_navigation(kRules, request), c.want)
        << c.url << " user " << c.user << " redirect " << c.redirect;
  }
}

TEST(NavigationPolicy, AFrameMovesTheWindowOnlyAfterAPressAndOnlyHome) {
  using enum TopNavigation;
  struct Case {
    const char* url;
    bool user, redirect;
    Initiator initiator;
    TopNavigation want;
  };
  const Case cases[] = {
      {"https://chat.example/room", false, false, Initiator::top_document, allow},
      {"https://chat.example/room", false, false, Initiator::program, allow},
      {"https://chat.example/room", false, false, Initiator::other_document, cancel},
      {"shell://localhost/index.html", false, false, Initiator::other_document, cancel},
      {"shell://localhost/index.html", false, false, Initiator::unknown, cancel},
      {"https://chat.example/room", true, false, Initiator::other_document, allow},  // its target=_top link
      {"shell://localhost/index.html", true, false, Initiator::unknown, cancel},     // the program's alone
      {"shell://localhost/index.html", true, false, Initiator::other_document, cancel},
      {"https://evil.example/", true, false, Initiator::other_document, open_outside},
      {"https://evil.example/", false, false, Initiator::other_document, cancel},
      // Through an open redirect of the service: a frame's load never ends on a foreign page, even
      // one that the service's own load could have reached.
      {"https://evil.example/", false, true, Initiator::other_document, cancel},
      {"https://evil.example/", true, true, Initiator::other_document, cancel},
      {"https://evil.example/", false, true, Initiator::top_document, allow},
  };
  for (const Case& c : cases) {
    TopNavigationRequest request{c.url, c.user, c.redirect, true, ""};
    request.initiator = c.initiator;
    EXPECT_EQ(decide_top_navigation(kRules, request), c.want)
        << c.url << " user " << c.user << " initiator " << static_cast<int>(c.initiator);
  }
}

TEST(NavigationPolicy, TheFirstQuestionRefusesWhatTheProgramKnowsForCertain) {
  using enum FirstAnswer;
  struct Case {
    const char* url;
    const char* top;
    bool user, redirect, program, press;
    FirstAnswer want;
    bool link_or_form = false;
  };
  const char* service = "https://chat.example/room";
  const char* local = "shell://localhost/offline";
  const Case cases[] = {
      // A press the program saw in the top document: the top-level rules, before any request.
      {"https://evil.example/invite?once", service, true, false, false, true, open_outside},
      {"http://chat.example/", service, true, false, false, true, open_outside},
      {"https://chat.example/other", service, true, false, false, true, go_on},
      {"about:blank", service, true, false, false, true, cancel},
      {"data:text/html,x", service, true, false, false, true, cancel},
      {"https://evil.example/", service, false, false, false, true, cancel},  // the engine saw no gesture
      // Its redirects, and every question without such a press, may be any frame's own: the
      // response stage judges the top frame's.
      {"https://evil.example/", service, true, true, false, true, go_on},
      {"https://evil.example/", service, true, false, false, false, go_on},
      {"about:blank", service, false, false, false, false, go_on},
      // A link or form to about: in any frame (a frame's target=_top link would blank the window).
      {"about:blank", service, true, false, false, false, cancel, true},
      {"about:srcdoc", service, true, false, false, false, cancel, true},
      {"data:text/html,x", service, true, false, false, false, go_on, true},  // a frame's own (or a download)
      {"blob:https://chat.example/1", service, true, false, false, false, go_on, true},
      // The local origin: the program's own loads, and its own pages among themselves, only.
      {"shell://localhost/index.html", service, true, false, false, false, cancel},
      {"shell://localhost/index.html", service, true, false, false, true, cancel},
      {"shell://localhost/index.html", "https://evil.example/", true, false, false, false, cancel},
      {"shell://localhost/index.html", "", false, false, false, false, cancel},
      {"shell://localhost/index.html", "", false, false, true, false, go_on},
      {"shell://localhost/missing", service, false, false, true, false, go_on},  // the way back
      {"https://chat.example/", local, true, false, false, false, go_on},        // the offline page's retry
      {"shell://localhost/index.html", local, false, false, false, false, go_on},
      // No other scheme, from anywhere.
      {"mailto:a@b.example", service, true, false, false, true, cancel},
      {"file:///etc/passwd", service, true, false, false, false, cancel},
      {"shell://elsewhere/", service, true, false, false, false, cancel},
      {"not a url", service, true, false, false, false, cancel},
  };
  for (const Case& c : cases) {
    const FirstQuestion question{c.url, c.top, c.user, c.redirect, c.program, c.press, c.link_or_form};
    EXPECT_EQ(decide_first_question(kRules, question), c.want)
        << c.url << " from " << c.top << " press " << c.press << " program " << c.program;
  }
  EXPECT_TRUE(is_serverless("about:srcdoc"));
  EXPECT_TRUE(is_serverless("blob:https://chat.example/0b1c"));
  EXPECT_TRUE(is_serverless("data:,x"));
  EXPECT_FALSE(is_serverless("https://chat.example/"));
}

TEST(NavigationPolicy, WhoStartedATopLevelLoad) {
  using enum Initiator;
  struct Case {
    const char *top, *target, *referer, *fetch_site;
    Initiator want;
  };
  const Case cases[] = {
      {"https://chat.example/a", "https://chat.example/b", "https://chat.example/a", "same-origin",
       top_document},
      {"https://chat.example/a", "https://chat.example/b", "https://evil.example/", "cross-site",
       other_document},
      // The starter's referrer policy leaves the Referer out; the engine's fetch metadata still tells.
      {"https://chat.example/a", "https://chat.example/b", "", "same-origin", top_document},
      {"https://chat.example/a", "https://chat.example/b", "", "cross-site", other_document},
      {"https://chat.example/a", "https://chat.example/b", "", "same-site", other_document},
      {"https://idp.example/a", "https://chat.example/b", "", "same-origin", other_document},
      // A sign-in page shown at the top goes back to the service: its own step.
      {"https://idp.example/a", "https://chat.example/b", "https://idp.example/", "cross-site", top_document},
      {"https://chat.example/a", "https://evil.example/", "https://chat.example/", "cross-site",
       top_document},
      {"https://chat.example/a", "https://chat.example:444/", "https://chat.example:444/", "same-site",
       other_document},  // a frame of another port
      // No header at all: the shell's own scheme.
      {"https://chat.example/a", "shell://localhost/index.html", "", "", unknown},
      {"shell://localhost/a", "shell://localhost/b", "", "", top_document},
      {"shell://localhost/a", "shell://other/b", "", "", unknown},
      {"shell://localhost/a", "https://chat.example/", "shell://localhost/a", "cross-site", top_document},
      {"https://chat.example/a", "https://chat.example/b", "", "none", unknown},
      {"https://chat.example/a", "https://chat.example/b", "not a url", "", unknown},
      {"", "https://chat.example/b", "https://chat.example/", "same-origin", unknown},  // nothing committed
      {"data:text/html,x", "https://chat.example/b", "", "cross-site", other_document},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(initiator_of(c.top, c.target, c.referer, c.fetch_site), c.want)
        << c.top << " -> " << c.target << " referer " << c.referer << " site " << c.fetch_site;
  }
}

TEST(NavigationPolicy, FramesLoadOnlyWebAndInertSchemes) {
  for (const char* url : {"https://a.example/", "http://a.example/", "data:text/html,x",
                          "blob:https://a.example/1", "about:blank", "about:srcdoc"}) {
    EXPECT_TRUE(frame_may_load(url)) << url;
  }
  for (const char* url :
       {"shell://localhost/", "file:///etc/passwd", "mailto:a@b", "ms-settings:", "javascript:1", ""}) {
    EXPECT_FALSE(frame_may_load(url)) << url;
  }
}

TEST(NavigationPolicy, NewWindowsOpenOnlyOnAGestureAndAtMostOnceASecond) {
  NewWindowLimiter limiter;
  EXPECT_FALSE(limiter.may_open("https://a.example/", false, 0));
  EXPECT_FALSE(limiter.may_open("ms-settings:privacy", true, 0));
  EXPECT_FALSE(limiter.may_open("file:///etc/passwd", true, 0));
  EXPECT_TRUE(limiter.may_open("https://a.example/", true, 0));
  EXPECT_FALSE(limiter.may_open("mailto:a@b.example", true, 999));
  EXPECT_TRUE(limiter.may_open("mailto:a@b.example", true, 1000));
  int opened = 0;
  for (int ms = 1001; ms < 11000; ms += 10)
    opened += limiter.may_open("https://a.example/", true, ms) ? 1 : 0;
  EXPECT_EQ(opened, 9);  // a loop of requests, ten seconds long
}

TEST(NavigationPolicy, OnlyWebAndMailAddressesEverReachTheLauncher) {
  const std::pair<const char*, bool> cases[] = {
      {"http://a.example/", true},
      {"https://a.example/x?y#z", true},
      {"mailto:a@b.example", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ms-settings:privacy", false},
      {"vbscript:x", false},
      {"data:text/html,x", false},
      {"velmoran://open", false},
      {"https://", false},
      {"http//a.example/", false},
      {"", false},
      {"  javascript:alert(1)", false},
      {"\\\\server\\share", false},
      {"smb://server/share", false},
  };
  for (const auto& [url, opens] : cases) {
    NewWindowLimiter limiter;  // a fresh one each time: the rate limit plays no part here
    EXPECT_EQ(limiter.may_open(url, true, 0), opens) << url;
  }
}

TEST(NavigationPolicy, PermissionsAreJudgedByTheAskingDocumentsOrigin) {
  using enum PermissionAnswer;
  using K = PermissionKind;
  struct Case {
    K kind;
    const char* origin;
    bool loading;
    PermissionAnswer want;
  };
  const Case cases[] = {
      {K::notifications, "https://chat.example", false, allow},
      {K::notifications, "https://chat.example", true, deny},  // a new document is on its way
      {K::notifications, "https://evil.example", false, deny},
      {K::microphone, "https://chat.example", false, ask_user},
      {K::camera, "https://chat.example", true, deny},
      {K::camera, "https://idp.example", false, deny},
      {K::multiple_downloads, "https://chat.example", false, allow},
      {K::multiple_downloads, "https://evil.example", false, engine_asks},
      {K::multiple_downloads, "https://evil.example", true, deny},
      {K::other, "https://chat.example", false, deny},
      {K::notifications, "null", false, deny},
      {K::microphone, "", false, deny},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decide_permission(kRules, c.kind, c.origin, c.loading), c.want) << c.origin;
  }
}

TEST(NavigationPolicy, APermissionWhoseAskerIsNotKnownIsRefusedAndAnswersStayWithTheirOrigin) {
  using K = PermissionKind;
  // Not attributed: refused whatever the top document is and whatever it was answered.
  for (K kind : {K::notifications, K::microphone, K::camera, K::multiple_downloads}) {
    EXPECT_EQ(decide_permission_of(kRules, kind, std::nullopt, false), PermissionAnswer::deny);
  }
  EXPECT_EQ(decide_permission_of(kRules, K::microphone,
                                 std::optional<std::string_view>("https://chat.example"), false),
            PermissionAnswer::ask_user);
  EXPECT_EQ(decide_permission_of(kRules, K::microphone,
                                 std::optional<std::string_view>("https://call.example"), false),
            PermissionAnswer::deny);

  PermissionAnswers answers;
  answers.remember("https://chat.example", true);
  answers.remember("https://other.example", false);
  answers.remember("null", true);  // nobody to remember it for
  EXPECT_EQ(answers.recall("https://chat.example"), true);
  EXPECT_EQ(answers.recall("https://other.example"), false);
  for (const char* stranger :
       {"https://call.example", "https://chat.example:8443", "http://chat.example", "null", ""}) {
    EXPECT_EQ(answers.recall(stranger), std::nullopt) << stranger;
  }
  answers.remember("https://chat.example", false);  // asked again and refused this time
  EXPECT_EQ(answers.recall("https://chat.example"), false);
}

TEST(NavigationPolicy, FullScreenOnlyForTheServicesTopDocumentRightAfterAPress) {
  struct Case {
    const char* top;
    std::int64_t since_press;
    bool want;
  };
  const Case cases[] = {
      {"https://chat.example/room/1", 0, true},
      {"https://chat.example/room/1", 1000, true},
      {"https://chat.example/room/1", 1001, false},  // a press long ago is no request of the user's
      {"https://chat.example/room/1", -1, false},    // no press at all
      {"https://idp.example/login", 10, false},      // a foreign top document (a sign-in page)
      {"http://chat.example/", 10, false},
      {"shell://localhost/offline", 10, false},  // the program's own page has no use for it
      {"not a url", 10, false},
  };
  for (const Case& c : cases) EXPECT_EQ(may_enter_fullscreen(kRules, c.top, c.since_press), c.want) << c.top;
  EXPECT_FALSE(may_enter_fullscreen({"", "shell", "localhost"}, "shell://localhost/", 10));
}

}  // namespace
}  // namespace shell::detail
