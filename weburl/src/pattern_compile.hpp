// One compiled URL pattern component (https://urlpattern.spec.whatwg.org/#component).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pattern_parser.hpp"
#include "regex.hpp"

namespace weburl::detail {

struct Component {
  std::string pattern_string;
  std::shared_ptr<const Regex> regex;
  std::vector<std::string> group_names;
  bool has_regexp_groups = false;
};

using Canonicalizer = std::expected<std::string, PatternError> (*)(std::string_view);

// https://urlpattern.spec.whatwg.org/#compile-a-component
std::expected<Component, PatternError> compile_component(std::string_view input, Canonicalizer encode,
                                                         const PatternOptions& options);

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool matches_special_scheme(const Component& protocol);

}  // namespace weburl::detail
