// The program's badge for unread messages, from either of the two ways a web client tells it: the
// count in front of its document title ("(3) Inbox", core/policy/unread_count.hpp) and the Badging
// API (`navigator.setAppBadge(n)`, `navigator.clearAppBadge()`) of the window's own top document.
// A badge the document set through the API stands for it until it is cleared or the document goes;
// otherwise the title's count does. Platform-neutral; the backends show the badge and ask for
// attention when it rises.
#pragma once

#include <string_view>

#include "core/policy/navigation_policy.hpp"

namespace shell::detail {

// The bridge command by which the page's `navigator.setAppBadge` and `clearAppBadge` reach the
// shell. Admitted only from a top document of the window's own origins (core/runtime/admission.hpp).
inline constexpr std::string_view kAppBadgeCommand = "plugin:__shell__|set_app_badge";

// What the page asked for: no badge, a badge without a number (`setAppBadge()`), or a count.
struct AppBadge {
  enum class Kind { cleared, flag, count } kind = Kind::cleared;
  int count = 0;  // for a count: 1 to 9999 (larger counts read as 9999)
  friend bool operator==(const AppBadge&, const AppBadge&) = default;
};

// The badge as shown, from the title and the API together.
class UnreadBadge {
 public:
  // Each returns whether the badge rose (a larger count, or a flag where there was nothing): the
  // moment to ask for the user's attention while the window is in the background.
  // The title of the top document at `document_url`: counts only for a document of the window's
  // own origins (`rules`); any other leaves the badge as it is (unread_count_of).
  bool title(const NavigationRules& rules, std::string_view document_url, std::string_view title);
  bool set(AppBadge badge);
  // A new top document: what the last one set through the API goes with it.
  bool document_committed();

  // The count shown (0: none, also for a flag).
  [[nodiscard]] int count() const;
  // Whether there is a badge at all (a count or a flag).
  [[nodiscard]] bool any() const;

 private:
  bool changed(int old_count, bool old_any) const;
  int title_count_ = 0;
  AppBadge api_;
};

}  // namespace shell::detail
