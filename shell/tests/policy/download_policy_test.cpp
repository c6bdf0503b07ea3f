// Who may start a download, when the user is asked, and how much of the disk a download may take.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/policy/download_policy.hpp"

namespace shell::detail {
namespace {

const NavigationRules kRules{"https://chat.example", "shell", "localhost"};

TEST(DownloadPolicy, TheInitiatorIsTheReferersOriginOrTheBlobsOwn) {
  const struct {
    const char* request;
    const char* referer;
    const char* want;
  } cases[] = {
      {"https://chat.example/file", "https://chat.example/channels/1?x", "https://chat.example"},
      {"https://cdn.example/file", "https://chat.example/", "https://chat.example"},
      {"https://chat.example/file", "https://evil.example/", "https://evil.example"},
      // The Referer decides, not the address being fetched.
      {"blob:https://chat.example/0b9c", "https://evil.example/", "https://evil.example"},
      {"blob:https://chat.example/0b9c", "", "https://chat.example"},
      {"blob:https://evil.example/0b9c", "", "https://evil.example"},
      // Nothing to tell it by: unknown.
      {"https://chat.example/file", "", ""},
      {"data:application/octet-stream,hi", "", ""},
      {"blob:null/0b9c", "", ""},
      {"https://chat.example/file", "not a url", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(download_initiator(c.request, c.referer), c.want) << c.request;
}

TEST(DownloadPolicy, TheServicesTopDocumentOrAGestureStartsADownload) {
  const struct {
    const char* initiator;
    const char* top;
    bool gesture;
    bool want;
  } cases[] = {
      {"https://chat.example", "https://chat.example/channels/1", false, true},
      {"shell://localhost", "shell://localhost/offline", false, true},
      // A foreign frame in the service's page, on its own: no; after a press in it: yes.
      {"https://evil.example", "https://chat.example/", false, false},
      {"https://evil.example", "https://chat.example/", true, true},
      // Unknown starter (no Referer, a data: address): only with a gesture.
      {"", "https://chat.example/", false, false},
      {"", "https://chat.example/", true, true},
      // A foreign top document (the sign-in chain), even when a service frame in it starts it.
      {"https://chat.example", "https://login.example/", false, false},
      {"https://login.example", "https://login.example/", false, false},
      {"https://login.example", "https://login.example/", true, true},
      // The local origin does not stand for the service, nor the other way round.
      {"shell://localhost", "https://chat.example/", false, false},
      {"https://chat.example", "shell://localhost/offline", false, false},
      // Another port or scheme of the service's host is another origin.
      {"https://chat.example:444", "https://chat.example/", false, false},
      {"http://chat.example", "https://chat.example/", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(may_download(kRules, {c.initiator, c.top, c.gesture}), c.want)
        << c.initiator << " in " << c.top << " gesture " << c.gesture;
  }
  // A window that shows embedded files has no home origin: only its local origin counts.
  const NavigationRules local_only{"", "shell", "localhost"};
  EXPECT_TRUE(may_download(local_only, {"shell://localhost", "shell://localhost/", false}));
  EXPECT_FALSE(may_download(local_only, {"https://chat.example", "https://chat.example/", false}));
}

TEST(DownloadPolicy, TheThirdDownloadWithinTenSecondsAsksOncePerDocument) {
  using enum BurstVerdict;
  DownloadBursts bursts;
  // Spread out, never a question.
  EXPECT_EQ(bursts.note("calm", 0), save);
  EXPECT_EQ(bursts.note("calm", 6'000), save);
  EXPECT_EQ(bursts.note("calm", 12'000), save);
  EXPECT_EQ(bursts.note("calm", 18'000), save);
  // Three within 10 s: the third asks; the rest wait for the answer; another document is not held.
  EXPECT_EQ(bursts.note("page", 0), save);
  EXPECT_EQ(bursts.note("page", 100), save);
  EXPECT_EQ(bursts.note("page", 9'999), ask);
  EXPECT_EQ(bursts.note("page", 10'500), wait);
  EXPECT_EQ(bursts.note("other", 10'600), save);
  // No: this document's downloads are cancelled from now on, however slowly they come.
  bursts.answer("page", false);
  EXPECT_EQ(bursts.note("page", 11'000), cancel);
  EXPECT_EQ(bursts.note("page", 100'000), cancel);
  // Yes: never asked again.
  for (std::int64_t t = 0; t < 3; ++t) bursts.note("yes", t);
  bursts.answer("yes", true);
  for (std::int64_t t = 3; t < 50; ++t) EXPECT_EQ(bursts.note("yes", t), save);
  // An answer nobody asked for changes nothing.
  bursts.answer("calm", false);
  EXPECT_EQ(bursts.note("calm", 30'000), save);
}

TEST(DownloadPolicy, BurstsAreCountedByWhatStartedThemNotByTheirReferer) {
  const struct {
    const char* initiator;
    const char* top;
    const char* key;
  } cases[] = {
      // The window's own top document, told by a Referer of its origin.
      {"https://chat.example", "https://chat.example/channels/1", "7 https://chat.example"},
      {"shell://localhost", "shell://localhost/offline", "7 shell://localhost"},
      // Anything else in that top document is one group: a foreign frame with or without its
      // Referer, a start that cannot be told (never the service's), another origin of the host.
      {"https://evil.example", "https://chat.example/", "7 others"},
      {"", "https://chat.example/", "7 others"},
      {"https://chat.example:444", "https://chat.example/", "7 others"},
      {"shell://localhost", "https://chat.example/", "7 others"},
      // A foreign top document is nobody's own.
      {"https://login.example", "https://login.example/", "7 others"},
  };
  for (const auto& c : cases) {
    const BurstDocument document = burst_document(kRules, 7, c.initiator, c.top);
    EXPECT_EQ(document.key, c.key) << c.initiator << " in " << c.top;
    EXPECT_EQ(document.origin, c.initiator);
  }
  EXPECT_NE(burst_document(kRules, 8, "", "https://chat.example/").key,
            burst_document(kRules, 7, "", "https://chat.example/").key);

  // The question names who asks, never "this page".
  EXPECT_EQ(burst_question_names({"https://evil.example"}), "https://evil.example");
  EXPECT_EQ(burst_question_names({""}), "A document that does not say its origin");
  EXPECT_EQ(burst_question_names({}), "A document that does not say its origin");
  EXPECT_EQ(burst_question_names({"", "https://b.example", "https://a.example"}),
            "https://a.example, https://b.example and a document that does not say its origin");
}

TEST(DownloadPolicy, AnAnswerCoversTheOriginsItsQuestionNamed) {
  using enum BurstVerdict;
  DownloadBursts bursts;
  // A frame's burst, half of it without a Referer: one group, one question naming both.
  EXPECT_EQ(bursts.note("others", "https://evil.example", 0), save);
  EXPECT_EQ(bursts.note("others", "", 1), save);
  EXPECT_EQ(bursts.note("others", "https://evil.example", 2), ask);
  EXPECT_EQ(bursts.note("others", "", 3), wait);
  EXPECT_EQ(bursts.origins("others"), (std::set<std::string>{"", "https://evil.example"}));
  // Another origin joins the open question, which then names it too.
  EXPECT_EQ(bursts.note("others", "https://ads.example", 4), wait);
  EXPECT_TRUE(bursts.origins("others").contains("https://ads.example"));
  bursts.answer("others", true);
  EXPECT_EQ(bursts.note("others", "", 5), save);
  EXPECT_TRUE(bursts.allows("others", ""));
  EXPECT_EQ(bursts.note("others", "https://ads.example", 6), save);
  EXPECT_TRUE(bursts.allows("others", "https://ads.example"));
  // An origin the yes did not name is counted afresh, and asks again; the yes covers none of its
  // downloads (a backend that asks about each of a stranger's downloads still asks about these).
  EXPECT_EQ(bursts.note("others", "https://late.example", 7), save);
  EXPECT_FALSE(bursts.allows("others", "https://late.example"));
  EXPECT_EQ(bursts.note("others", "https://late.example", 8), save);
  EXPECT_FALSE(bursts.allows("others", "https://late.example"));
  EXPECT_FALSE(bursts.allows("others", "https://ads.example"));
  EXPECT_FALSE(bursts.allows("elsewhere", ""));
  EXPECT_EQ(bursts.note("others", "https://late.example", 9), ask);
  bursts.answer("others", false);
  EXPECT_EQ(bursts.note("others", "https://late.example", 10), cancel);
  // A question names a bounded number of origins: one past them is not saved while it is open.
  DownloadBursts many;
  for (std::size_t i = 0; i < DownloadBursts::kOriginsNamed + 3; ++i) {
    const BurstVerdict verdict = many.note("others", "https://" + std::to_string(i) + ".example", 100);
    EXPECT_EQ(verdict, i < 2 ? save : i == 2 ? ask : i < DownloadBursts::kOriginsNamed ? wait : cancel) << i;
  }
}

TEST(DownloadPolicy, ManyDocumentsKeepAnOpenQuestion) {
  DownloadBursts bursts;
  for (std::int64_t t = 0; t < 3; ++t) bursts.note("asked", t);
  for (int i = 0; i < 500; ++i) bursts.note("doc" + std::to_string(i), 10 + i);
  EXPECT_EQ(bursts.note("asked", 1'000), BurstVerdict::wait);
  bursts.answer("asked", false);
  EXPECT_EQ(bursts.note("asked", 1'001), BurstVerdict::cancel);
}

TEST(DownloadPolicy, ADownloadLeavesOneGibibyteFree) {
  constexpr std::uint64_t kMiB = 1 << 20;
  constexpr std::uint64_t kKeep = kDiskReserveBytes + kDiskSlackBytes;
  const struct {
    std::uint64_t free;
    std::uint64_t to_come;
    bool want;
  } cases[] = {
      {100'000 * kMiB, 0, true},
      {kKeep, 0, true},
      {kKeep - 1, 0, false},
      {512 * kMiB, 0, false},
      {0, 0, false},
      {kKeep + 10 * kMiB, 10 * kMiB, true},
      {kKeep + 10 * kMiB, 10 * kMiB + 1, false},  // what is announced would pass the reserve
      {kKeep, UINT64_MAX, false},
      {UINT64_MAX, UINT64_MAX - kKeep, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(leaves_disk_reserve(c.free, c.to_come), c.want) << c.free << " " << c.to_come;
}

TEST(DownloadPolicy, AFastDownloadKeepsTwoSecondsOfItsTransferOnTopOfTheReserve) {
  constexpr std::uint64_t kMiB = 1 << 20;
  const struct {
    std::uint64_t free;
    std::uint64_t rate;
    bool want;
  } cases[] = {
      {kDiskReserveBytes + kDiskSlackBytes, 1 * kMiB, true},    // slow: the fixed slack
      {kDiskReserveBytes + kDiskSlackBytes, 16 * kMiB, true},   // 2 s of it is the fixed slack
      {kDiskReserveBytes + kDiskSlackBytes, 17 * kMiB, false},  // faster: more than that in flight
      {kDiskReserveBytes + 200 * kMiB, 100 * kMiB, true},       // a gigabit link, 2 s of it
      {kDiskReserveBytes + 200 * kMiB - 1, 100 * kMiB, false},
      {UINT64_MAX, UINT64_MAX, false},  // no reserve can be kept
  };
  for (const auto& c : cases)
    EXPECT_EQ(leaves_disk_reserve(c.free, 0, c.rate), c.want) << c.free << " at " << c.rate;
}

}  // namespace
}  // namespace shell::detail
