// Host parsing and serialisation (https://url.spec.whatwg.org/#hosts-(domains-and-ip-addresses)).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "weburl/url.hpp"

namespace weburl::detail {

struct ParsedHost {
  HostKind kind;
  std::string serialized;  // as it appears in a URL: IPv6 in brackets, IPv4 dotted
};

// The host parser (https://url.spec.whatwg.org/#concept-host-parser).
std::expected<ParsedHost, ParseError> parse_host(std::string_view input, bool is_opaque);

// domain to ASCII with beStrict false (https://url.spec.whatwg.org/#concept-domain-to-ascii).
std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain);

}  // namespace weburl::detail
