// Which of a page's notifications (new Notification(...)) the program shows itself, through the
// system's own notifications, and what text and icon go with them. Pure decisions; the backends
// show them and tell the page what became of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/policy/navigation_policy.hpp"

namespace shell::detail {

// True for a notification the window's own service origin sends (as the engine names the sender,
// an origin or an address of it); false for any other sender, and for a window with no service
// origin. The engine shows those itself, as far as the permission rules let them be made at all.
bool shows_notification_itself(const NavigationRules& rules, std::string_view sender_origin);

// A page's title and body as the program shows them: plain text (the sender escapes it for the
// notification server's markup), with the bidirectional controls and the invisible characters that
// reorder or hide text removed, other control characters and the Unicode line separators as a
// space (line breaks kept in a body), bytes that are not UTF-8 as U+FFFD, and at most `max_chars`
// characters, cut with an ellipsis.
inline constexpr std::size_t kNotificationTitleChars = 120;
inline constexpr std::size_t kNotificationBodyChars = 500;
std::string notification_text(std::string_view text, std::size_t max_chars, bool keep_line_breaks);

// Whether the page's icon (at `icon_url`) goes with a notification of the top document at
// `page_url`: only an icon of the page's own origin, and only from the window's service origin.
bool notification_icon_allowed(const NavigationRules& rules, std::string_view page_url,
                               std::string_view icon_url);

}  // namespace shell::detail
