// What of an address is handed to the system's default handler (the browser, the mail program).
// A mail link keeps only what writes a message: its addresses and the subject, body, cc and bcc
// fields; anything else a mail program may act on (attachments, other headers) goes. Not for:
// whether the address may open outside at all (new_window_policy.hpp, navigation_policy.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell::detail {

// The address to hand on for `url`: a mailto: address reduced to its addresses and its first
// subject, body, cc and bcc fields (field names in any case; a cc or bcc that is not addresses
// goes, and so does the fragment); any other address as it is. Nothing (std::nullopt) for a
// mailto: address whose addresses, once decoded, hold anything but address characters (a "?" or
// "&" that would start fields of its own, quotes, blanks, controls).
std::optional<std::string> address_to_hand_on(std::string_view url);

}  // namespace shell::detail
