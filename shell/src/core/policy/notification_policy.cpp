#include "core/policy/notification_policy.hpp"

namespace shell::detail {

bool shows_notification_itself(const NavigationRules& rules, std::string_view sender_origin) {
  return is_home(rules, sender_origin);
}

}  // namespace shell::detail
