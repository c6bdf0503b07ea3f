// Canonicalisation of URL pattern components through the URL parser, and the processing of
// URLPatternInit (https://urlpattern.spec.whatwg.org/#canon-encoding-callbacks, #process-a-urlpatterninit).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "weburl/pattern.hpp"

namespace weburl::detail {

using Canonical = std::expected<std::string, PatternError>;

Canonical canonicalize_protocol(std::string_view value);
Canonical canonicalize_username(std::string_view value);
Canonical canonicalize_password(std::string_view value);
Canonical canonicalize_hostname(std::string_view value);
Canonical canonicalize_ipv6_hostname(std::string_view value);
Canonical canonicalize_port(std::string_view value, std::optional<std::string_view> protocol = std::nullopt);
Canonical canonicalize_pathname(std::string_view value);
Canonical canonicalize_opaque_pathname(std::string_view value);
Canonical canonicalize_search(std::string_view value);
Canonical canonicalize_hash(std::string_view value);

enum class InitType : unsigned char { pattern, url };

// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit; `defaults` gives the starting
// values of the result's components.
std::expected<UrlPatternInit, PatternError> process_init(const UrlPatternInit& init, InitType type,
                                                         const UrlPatternInit& defaults);

}  // namespace weburl::detail
