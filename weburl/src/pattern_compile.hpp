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

  // The shapes that need no regexp engine: "*" alone, and fixed text (case-sensitive).
  enum class Shortcut : unsigned char { none, any, exact };
  Shortcut shortcut = Shortcut::none;
  std::string exact;

  // Matches `input` as the component's regexp would, filling `groups` when given.
  bool match(std::string_view input, std::vector<std::optional<std::string_view>>* groups) const {
    switch (shortcut) {
      case Shortcut::any:
        if (groups != nullptr) groups->assign(1, input);
        return true;
      case Shortcut::exact:
        if (groups != nullptr) groups->clear();
        return input == exact;
      case Shortcut::none:
        break;
    }
    return regex->match(input, groups);
  }
};

using Canonicalizer = std::expected<std::string, PatternError> (*)(std::string_view);

// https://urlpattern.spec.whatwg.org/#compile-a-component
std::expected<Component, PatternError> compile_component(std::string_view input, Canonicalizer encode,
                                                         const PatternOptions& options);

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool matches_special_scheme(const Component& protocol);

}  // namespace weburl::detail
