/*
 * Matches the sender's parsed origin against the home origin exactly; an empty home origin or an
 * unparsable sender gives false.
 */
#include "core/notification_policy.hpp"

#include <string>

#include "weburl/url.hpp"

namespace shell::detail {

bool shows_notification_itself(const NavigationRules& rules, std::string_view sender_origin) {
  if (rules.home_origin.empty()) return false;
  auto sender = weburl::parse(std::string(sender_origin));
  return sender && sender->origin() == rules.home_origin;
}

}  // namespace shell::detail
