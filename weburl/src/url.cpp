/*
 * Holds the public face of a URL record: scheme lookups, parsing entry points, getters, setters
 * and the serializer. Getters compose their text from the stored parts. Most setters guard against
 * URLs that cannot take the part, prepare the field, and run the parser on this object from a
 * chosen state through apply_override. The username and password setters, and removals by empty
 * input, edit fields directly and must call serialize() themselves, since href_ is a stored string
 * that goes stale when a part changes.
 */
#include <array>

#include "percent_encode.hpp"
#include "url_parser.hpp"

namespace weburl {

namespace {

struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> port;
};
// https://url.spec.whatwg.org/#special-scheme
constexpr std::array<SpecialScheme, 6> kSpecialSchemes{{
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
}};

}  // namespace

// Switching on the length first leaves at most two string comparisons. The names repeat those in
// kSpecialSchemes, so a change to one list needs the same change in the other.
bool is_special_scheme(std::string_view scheme) {
  switch (scheme.size()) {
    case 2:
      return scheme == "ws";
    case 3:
      return scheme == "ftp" || scheme == "wss";
    case 4:
      return scheme == "http" || scheme == "file";
    case 5:
      return scheme == "https";
    default:
      return false;
  }
}

// Gives nullopt both for "file", which is listed without a port, and for a scheme that is not in
// the table.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  for (const auto& s : kSpecialSchemes) {
    if (s.name == scheme) return s.port;
  }
  return std::nullopt;
}

std::expected<Url, ParseError> parse(std::string_view input, const Url* base) {
  return UrlParser::parse(input, base);
}

bool can_parse(std::string_view input, const Url* base) { return UrlParser::parse(input, base).has_value(); }

bool Url::is_special() const { return is_special_scheme(scheme_); }

// https://url.spec.whatwg.org/#concept-url-serializer
void Url::serialize() {
  href_.clear();
  // The separators and port take at most 11 bytes: ":", "//", the ":" and "@" of credentials, the
  // port's ":" and five digits. The "?" and "#" are counted with their parts.
  href_.reserve(scheme_.size() + username_.size() + password_.size() + host_.size() + path_.size() +
                (query_ ? query_->size() + 1 : 0) + (fragment_ ? fragment_->size() + 1 : 0) + 12);
  href_ += scheme_;
  href_ += ':';
  if (host_kind_ != HostKind::none) {
    href_ += "//";
    if (!username_.empty() || !password_.empty()) {
      href_ += username_;
      if (!password_.empty()) {
        href_ += ':';
        href_ += password_;
      }
      href_ += '@';
    }
    href_ += host_;
    if (port_) {
      href_ += ':';
      href_ += std::to_string(*port_);
    }
  } else if (!opaque_path_ && path_.size() > 1 && path_[0] == '/' && path_[1] == '/') {
    // A path whose first segment is empty would read as an authority: guard it with "/.".
    href_ += "/.";
  }
  href_ += path_;
  // Tests presence, not content: a present but empty query still writes "?", and the fragment
  // behaves likewise with "#".
  if (query_) {
    href_ += '?';
    href_ += *query_;
  }
  if (fragment_) {
    href_ += '#';
    href_ += *fragment_;
  }
}

std::string Url::host() const {
  if (host_kind_ == HostKind::none) return {};
  if (!port_) return host_;
  return host_ + ":" + std::to_string(*port_);
}

std::string Url::port() const { return port_ ? std::to_string(*port_) : std::string(); }

// An absent and an empty query both give "", so this getter cannot tell them apart although href_
// can.
std::string Url::search() const { return query_ && !query_->empty() ? "?" + *query_ : std::string(); }

std::string Url::hash() const { return fragment_ && !fragment_->empty() ? "#" + *fragment_ : std::string(); }

// https://url.spec.whatwg.org/#concept-url-origin
std::string Url::origin() const {
  if (scheme_ == "blob") {
    // A blob URL carries another URL as its path, so the origin comes from parsing that path.
    // Inner schemes other than http and https give "null".
    auto inner = weburl::parse(path_);
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return "null";
  }
  if (scheme_ == "ftp" || scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss") {
    return scheme_ + "://" + host();
  }
  return "null";
}

// https://url.spec.whatwg.org/#dom-url-href
std::expected<void, ParseError> Url::set_href(std::string_view value) {
  // Parses into a separate record, so on an error this URL keeps its old value.
  auto parsed = weburl::parse(value);
  if (!parsed) return std::unexpected(parsed.error());
  *this = std::move(*parsed);
  return {};
}

namespace {
// Runs the parser with a state override on the URL itself. As in the standard, a failure part way
// keeps what was set before it (a host setter whose port is invalid still sets the host).
void apply_override(Url& url, std::string_view input, State state) {
  (void)UrlParser::parse_with_override(input, url, state);
  UrlParser::finish(url);
}
// https://url.spec.whatwg.org/#potentially-strip-trailing-spaces-from-an-opaque-path
void strip_trailing_spaces_from_opaque_path(std::string& path, bool opaque, bool keeps_other_part) {
  // Once nothing follows an opaque path, its trailing spaces would end the href, where the next
  // parse would trim them and yield a different path.
  if (!opaque || keeps_other_part) return;
  while (!path.empty() && path.back() == ' ') path.pop_back();
}
bool cannot_have_credentials_or_port(const Url& url) {
  return url.host_kind() == HostKind::none || url.host_kind() == HostKind::empty || url.scheme() == "file";
}
}  // namespace

// https://url.spec.whatwg.org/#dom-url-protocol
void Url::set_protocol(std::string_view value) {
  std::string input(value);
  // The scheme state commits at the first ":", so the added one ends a bare "https", and anything
  // after a colon in the value is ignored.
  input += ':';
  apply_override(*this, input, State::scheme_start);
}

// https://url.spec.whatwg.org/#dom-url-username
void Url::set_username(std::string_view value) {
  if (cannot_have_credentials_or_port(*this)) return;
  username_.clear();
  detail::append_encoded(username_, value, detail::EncodeSet::userinfo);
  serialize();
}

// https://url.spec.whatwg.org/#dom-url-password
void Url::set_password(std::string_view value) {
  if (cannot_have_credentials_or_port(*this)) return;
  password_.clear();
  detail::append_encoded(password_, value, detail::EncodeSet::userinfo);
  serialize();
}

// https://url.spec.whatwg.org/#dom-url-host
void Url::set_host(std::string_view value) {
  if (opaque_path_) return;
  apply_override(*this, value, State::host);
}

// https://url.spec.whatwg.org/#dom-url-hostname
void Url::set_hostname(std::string_view value) {
  if (opaque_path_) return;
  // Unlike State::host, this state rejects a ":" outside brackets before storing anything: "h:81"
  // changes neither host nor port.
  apply_override(*this, value, State::hostname);
}

// https://url.spec.whatwg.org/#dom-url-port
void Url::set_port(std::string_view value) {
  if (cannot_have_credentials_or_port(*this)) return;
  if (value.empty()) {
    port_.reset();
    serialize();
    return;
  }
  // Leading digits are enough: "81x" sets 81, while "x81" fails and keeps the old port.
  apply_override(*this, value, State::port);
}

// https://url.spec.whatwg.org/#dom-url-pathname
void Url::set_pathname(std::string_view value) {
  if (opaque_path_) return;
  // The path states append to path_, so the old path has to go first.
  path_.clear();
  apply_override(*this, value, State::path_start);
}

// https://url.spec.whatwg.org/#dom-url-search
void Url::set_search(std::string_view value) {
  if (value.empty()) {
    query_.reset();
    strip_trailing_spaces_from_opaque_path(path_, opaque_path_, fragment_.has_value());
    serialize();
    return;
  }
  if (value.front() == '?') value.remove_prefix(1);
  // The query state appends too. Starting from a present, empty string makes a lone "?" yield an
  // empty query rather than none.
  query_ = std::string();
  apply_override(*this, value, State::query);
}

// https://url.spec.whatwg.org/#dom-url-hash
void Url::set_hash(std::string_view value) {
  if (value.empty()) {
    fragment_.reset();
    strip_trailing_spaces_from_opaque_path(path_, opaque_path_, query_.has_value());
    serialize();
    return;
  }
  if (value.front() == '#') value.remove_prefix(1);
  fragment_ = std::string();
  apply_override(*this, value, State::fragment);
}

}  // namespace weburl
