/*
 * Turns the Badging API's JSON into an AppBadge and merges it with the count read from the title.
 * UnreadBadge keeps both sources side by side: api_ decides while it is not cleared, and the
 * title's count shows through again afterwards.
 */
#include "core/policy/app_badge.hpp"
#include "core/policy/app_badge_args.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/policy/unread_count.hpp"

namespace shell::detail {

Result<AppBadge> read_app_badge(const nlohmann::json& args) {
  if (!args.is_object()) return fail("the badge's arguments must be an object");
  auto it = args.find("contents");
  if (it == args.end() || it->is_null()) return AppBadge{AppBadge::Kind::flag, 0};
  if (!it->is_number()) return fail("the badge's `contents` must be a whole number");
  const double value = it->get<double>();
  constexpr double kMax = 9007199254740991.0;  // 2^53 - 1
  if (!std::isfinite(value) || value < 0 || value > kMax || std::trunc(value) != value) {
    return fail("the badge's `contents` must be a whole number from 0 to 2^53 - 1");
  }
  if (value == 0) return AppBadge{};
  // Capped while still a double, since converting one beyond int's range is undefined: 12000
  // becomes 9999.
  return AppBadge{AppBadge::Kind::count, static_cast<int>(std::min(value, 9999.0))};
}

int UnreadBadge::count() const {
  if (api_.kind == AppBadge::Kind::count) return api_.count;
  if (api_.kind == AppBadge::Kind::flag) return 0;
  return title_count_;
}

bool UnreadBadge::any() const {
  return api_.kind != AppBadge::Kind::cleared || title_count_ > 0;
}

bool UnreadBadge::changed(int old_count, bool old_any) const {
  // From a flag to a count of 2 is a rise (0 to 2); from that count back to a flag is not.
  return count() > old_count || (any() && !old_any);
}

bool UnreadBadge::title(const NavigationRules& rules, std::string_view document_url, std::string_view title) {
  const std::optional<int> told = unread_count_of(rules, document_url, title);
  if (!told) return false;
  const int old_count = count();
  const bool old_any = any();
  title_count_ = *told;
  return changed(old_count, old_any);
}

bool UnreadBadge::set(AppBadge badge) {
  const int old_count = count();
  const bool old_any = any();
  api_ = badge;
  return changed(old_count, old_any);
}

bool UnreadBadge::document_committed() {
  // Clearing can itself be a rise: with an API count of 1 over a title count of 3, the count shown
  // goes to 3.
  return set(AppBadge{});
}

}  // namespace shell::detail
