// Who may raise script dialogs and print, the dialogs' titles, the offer to stop a run of them, and
// the top document's claims that tell its own requests from a frame's.
#include <gtest/gtest.h>

#include "core/policy/dialog_policy.hpp"

namespace shell::detail {
namespace {

const NavigationRules kRules{"https://chat.example", "shell", "localhost"};

TEST(DialogPolicy, OnlyTheTopDocumentOfTheWindowsOwnOriginsRaisesDialogsAndOnlyTheServicePrintsAfterAPress) {
  using enum DialogAnswer;
  using K = DialogKind;
  struct Case {
    K kind;
    bool from_top;
    const char* top;
    std::int64_t since_press;
    DialogAnswer want;
  };
  const Case cases[] = {
      {K::alert, true, "https://chat.example/room", -1, show},
      {K::confirm, true, "https://chat.example/", -1, show},
      {K::prompt, true, "shell://localhost/offline.html", -1, show},
      {K::before_unload, true, "https://chat.example/", -1, show},
      // A frame's (or anyone's the program cannot attribute) under the service's top document.
      {K::alert, false, "https://chat.example/", 100, dismiss},
      {K::prompt, false, "https://chat.example/", -1, dismiss},
      {K::before_unload, false, "https://chat.example/", -1, dismiss},
      // A foreign top document (reached through a redirect, say) raises none.
      {K::alert, true, "https://idp.example/", 100, dismiss},
      {K::confirm, true, "https://chat.example:8443/", -1, dismiss},
      {K::prompt, true, "about:blank", -1, dismiss},
      // Printing: the service's top document, after a press there; never the program's own pages.
      {K::print, true, "https://chat.example/", 100, show},
      {K::print, true, "https://chat.example/", -1, dismiss},
      {K::print, true, "https://chat.example/", 5000, show},
      {K::print, true, "https://chat.example/", 5001, dismiss},
      {K::print, false, "https://chat.example/", 100, dismiss},
      {K::print, true, "shell://localhost/", 100, dismiss},
      {K::print, true, "https://idp.example/", 100, dismiss},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decide_dialog(kRules, c.kind, c.from_top, c.top, c.since_press), c.want)
        << static_cast<int>(c.kind) << " " << c.from_top << " " << c.top << " " << c.since_press;
  }
  EXPECT_FALSE(dismissed_answer(K::confirm).confirmed);
  EXPECT_TRUE(dismissed_answer(K::before_unload).confirmed);  // a stranger cannot keep the user on the page
}

TEST(DialogPolicy, ADialogIsTitledWithTheOriginThatRaisedIt) {
  EXPECT_EQ(dialog_title("https://chat.example/room/2?x#y"), "https://chat.example");
  EXPECT_EQ(dialog_title("https://user:pw@chat.example:8443/"), "https://chat.example:8443");
  EXPECT_EQ(dialog_title("shell://localhost/offline.html"), "shell://localhost");
  EXPECT_EQ(dialog_title("not a url"), "This page");
}

TEST(DialogPolicy, TheThirdDialogWithinTenSecondsCarriesTheOfferAndStoppingLastsForTheDocument) {
  DialogRun run;
  EXPECT_FALSE(run.shown(0));
  EXPECT_FALSE(run.shown(4000));
  EXPECT_TRUE(run.shown(9999));    // three within 10 s
  EXPECT_FALSE(run.shown(14000));  // the one at 4000 is 10 s old now: two within 10 s
  EXPECT_FALSE(run.stopped());     // the offer is only an offer
  DialogRun slow;
  EXPECT_FALSE(slow.shown(0));
  EXPECT_FALSE(slow.shown(6000));
  EXPECT_FALSE(slow.shown(12000));  // the first is 12 s old: two within 10 s
  EXPECT_TRUE(slow.shown(13000));
  slow.stop();
  EXPECT_TRUE(slow.stopped());
  slow.reset();  // another document
  EXPECT_FALSE(slow.stopped());
  EXPECT_FALSE(slow.shown(14000));
}

TEST(DialogPolicy, AClaimCoversOneRequestOfItsKindAndNeverOutlivesItsCallOrDocument) {
  using K = AskKind;
  AskerClaims claims;
  EXPECT_FALSE(claims.take(K::alert));  // nobody claimed it: a frame's, or not known whose
  claims.begin(K::alert);
  EXPECT_FALSE(claims.take(K::prompt));  // a claim is for its own kind only
  EXPECT_TRUE(claims.take(K::alert));
  EXPECT_FALSE(claims.take(K::alert));  // and for one request
  claims.end(K::alert);
  EXPECT_EQ(claims.open(K::alert), 0);

  // A call that ended without a request (the engine answered it itself) leaves nothing open.
  claims.begin(K::media);
  claims.end(K::media);
  EXPECT_FALSE(claims.take(K::media));

  claims.begin(K::media);
  claims.begin(K::media);
  EXPECT_TRUE(claims.take(K::media));
  claims.reset();  // another document
  EXPECT_FALSE(claims.take(K::media));

  // Claims without requests do not pile up past a bound.
  for (int i = 0; i < 1000; ++i) claims.begin(K::confirm);
  EXPECT_LE(claims.open(K::confirm), 64);

  AskKind parsed{};
  EXPECT_TRUE(parse_ask_kind("beforeunload", parsed));
  EXPECT_EQ(parsed, K::before_unload);
  EXPECT_TRUE(parse_ask_kind("media", parsed));
  EXPECT_EQ(parsed, K::media);
  for (const char* word : {"", "Alert", "alert ", "notification"})
    EXPECT_FALSE(parse_ask_kind(word, parsed)) << word;
}

}  // namespace
}  // namespace shell::detail
