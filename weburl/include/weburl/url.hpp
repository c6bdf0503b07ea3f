// weburl/url.hpp: URLs as the WHATWG URL Standard defines them (https://url.spec.whatwg.org/).
//
// For: parsing text into a URL (with or without a base), reading its components the way the
// standard's URL API does, changing them through the standard's setters, and serialising it.
// Not for: URL patterns (pattern.hpp), label globs (glob.hpp), query-string objects, or fetching.
//
// Input is UTF-8. Byte sequences that are not valid UTF-8 are read as U+FFFD, as a browser does
// when it turns a string into a USVString. A Url is a plain value: copy it, compare it, share
// it between threads as any const value.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace weburl {

namespace detail {
class Machine;
}

struct ParseError {
  std::string message;
};

enum class HostKind : std::uint8_t { none, domain, ipv4, ipv6, opaque, empty };

class Url {
 public:
  // The URL API's getters (https://url.spec.whatwg.org/#urlutils-members).
  [[nodiscard]] const std::string& href() const { return href_; }
  [[nodiscard]] std::string protocol() const { return scheme_ + ":"; }
  [[nodiscard]] const std::string& scheme() const { return scheme_; }
  [[nodiscard]] const std::string& username() const { return username_; }
  [[nodiscard]] const std::string& password() const { return password_; }
  [[nodiscard]] std::string host() const;
  [[nodiscard]] const std::string& hostname() const { return host_; }
  [[nodiscard]] std::string port() const;
  [[nodiscard]] const std::string& pathname() const { return path_; }
  [[nodiscard]] std::string search() const;
  [[nodiscard]] std::string hash() const;
  [[nodiscard]] std::string origin() const;

  [[nodiscard]] HostKind host_kind() const { return host_kind_; }
  [[nodiscard]] std::optional<std::uint16_t> port_number() const { return port_; }
  [[nodiscard]] bool has_opaque_path() const { return opaque_path_; }
  [[nodiscard]] bool is_special() const;
  [[nodiscard]] const std::optional<std::string>& query() const { return query_; }
  [[nodiscard]] const std::optional<std::string>& fragment() const { return fragment_; }

  // The URL API's setters. Like the standard's, they ignore values they cannot apply, except
  // set_href, which reports a value that does not parse.
  std::expected<void, ParseError> set_href(std::string_view value);
  void set_protocol(std::string_view value);
  void set_username(std::string_view value);
  void set_password(std::string_view value);
  void set_host(std::string_view value);
  void set_hostname(std::string_view value);
  void set_port(std::string_view value);
  void set_pathname(std::string_view value);
  void set_search(std::string_view value);
  void set_hash(std::string_view value);

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  friend class UrlParser;
  friend class detail::Machine;
  void serialize();

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::string host_;  // serialised host; meaningful when host_kind_ != none
  HostKind host_kind_ = HostKind::none;
  std::optional<std::uint16_t> port_;
  bool opaque_path_ = false;
  std::string path_;  // serialised: "/a/b" for a segment list, the text itself for an opaque path
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
  std::string href_;
};

// The basic URL parser without a state override (https://url.spec.whatwg.org/#concept-basic-url-parser).
std::expected<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);

// Whether `input` parses against `base` (or alone when base is null).
bool can_parse(std::string_view input, const Url* base = nullptr);

// Default port of a special scheme, if it has one.
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

}  // namespace weburl
