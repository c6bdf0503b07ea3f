// UTS #46 ToASCII with the flags the URL Standard's "domain to ASCII" sets (beStrict false).
// One implementation per platform: libidn2 on Linux; the system's IDN API on Windows.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "weburl/url.hpp"

namespace weburl::detail {

std::expected<std::string, ParseError> uts46_to_ascii(std::string_view domain);

// True when `domain` is ASCII and no label starts with "xn--" (any case): then ToASCII is only
// ASCII lower-casing, and no IDNA library is needed.
bool is_plain_ascii_domain(std::string_view domain);

}  // namespace weburl::detail
