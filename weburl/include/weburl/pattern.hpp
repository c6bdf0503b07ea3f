// weburl/pattern.hpp: URL patterns as the WHATWG URL Pattern Standard defines them
// (https://urlpattern.spec.whatwg.org/).
//
// For: compiling a pattern from a constructor string ("https://example.com/*") or from an init
// object, reading its component pattern strings, and matching URLs with test/exec, groups
// included. Custom regular-expression groups are ECMAScript-style and run on PCRE2.
// Not for: parsing URLs themselves (url.hpp) or label globs (glob.hpp).
//
// A UrlPattern is immutable once created; copies share the compiled form by reference count, so
// one pattern may be used from many threads at once. No function here throws: errors are values.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "weburl/url.hpp"

namespace weburl {

struct PatternError {
  std::string message;
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterninit
struct UrlPatternInit {
  std::optional<std::string> protocol = std::nullopt;
  std::optional<std::string> username = std::nullopt;
  std::optional<std::string> password = std::nullopt;
  std::optional<std::string> hostname = std::nullopt;
  std::optional<std::string> port = std::nullopt;
  std::optional<std::string> pathname = std::nullopt;
  std::optional<std::string> search = std::nullopt;
  std::optional<std::string> hash = std::nullopt;
  std::optional<std::string> base_url = std::nullopt;
  friend bool operator==(const UrlPatternInit&, const UrlPatternInit&) = default;
};

using UrlPatternInput = std::variant<std::string, UrlPatternInit>;

struct UrlPatternOptions {
  bool ignore_case = false;
};

// One component's match: the text matched and its groups, by name ("0", "1", ... for unnamed
// groups), in pattern order. A group that took no part in the match has no value.
struct ComponentResult {
  std::string input;
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

struct UrlPatternResult {
  std::vector<UrlPatternInput> inputs;
  ComponentResult protocol, username, password, hostname, port, pathname, search, hash;
};

class UrlPattern {
 public:
  // new URLPattern(input, baseURL, options). A base URL is allowed only with a string input.
  static std::expected<UrlPattern, PatternError> create(const UrlPatternInput& input,
                                                        std::optional<std::string_view> base_url = std::nullopt,
                                                        UrlPatternOptions options = {});

  // The components' generated pattern strings.
  [[nodiscard]] const std::string& protocol() const;
  [[nodiscard]] const std::string& username() const;
  [[nodiscard]] const std::string& password() const;
  [[nodiscard]] const std::string& hostname() const;
  [[nodiscard]] const std::string& port() const;
  [[nodiscard]] const std::string& pathname() const;
  [[nodiscard]] const std::string& search() const;
  [[nodiscard]] const std::string& hash() const;
  [[nodiscard]] bool has_regexp_groups() const;

  // An error only for a call the standard rejects (an init input together with a base URL);
  // input that does not parse simply does not match.
  [[nodiscard]] std::expected<bool, PatternError> test(
      const UrlPatternInput& input, std::optional<std::string_view> base_url = std::nullopt) const;
  // test() for an already parsed URL: the same answer as testing its href, without parsing again.
  [[nodiscard]] bool matches(const Url& url) const;
  // test() for URL text without a base, with no input object to build: false when it does not parse.
  [[nodiscard]] bool matches(std::string_view url) const;
  [[nodiscard]] std::expected<std::optional<UrlPatternResult>, PatternError> exec(
      const UrlPatternInput& input, std::optional<std::string_view> base_url = std::nullopt) const;

  struct Compiled;

 private:
  explicit UrlPattern(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
  std::shared_ptr<const Compiled> compiled_;
};

// The standard's constructor-string parser, exposed for tests and tools: splits a pattern string
// into the components of an init object (https://urlpattern.spec.whatwg.org/#parse-a-constructor-string).
std::expected<UrlPatternInit, PatternError> parse_constructor_string(std::string_view input);

}  // namespace weburl
