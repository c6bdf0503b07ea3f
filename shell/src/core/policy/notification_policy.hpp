// Which of a page's notifications (new Notification(...)) the program shows itself, through the
// system's own notifications, and which it leaves to the engine's own UI. Pure decision; the
// backends show them and tell the page what became of them.
#pragma once

#include <string_view>

#include "core/policy/navigation_policy.hpp"

namespace shell::detail {

// True for a notification the window's own service origin sends (as the engine names the sender,
// an origin or an address of it); false for any other sender, and for a window with no service
// origin. The engine shows those itself, as far as the permission rules let them be made at all.
bool shows_notification_itself(const NavigationRules& rules, std::string_view sender_origin);

}  // namespace shell::detail
