/*
 * Brings URL pattern components into the form a parsed URL has, mostly by letting the URL parser
 * write the text into a throwaway record and reading that component back. Empty text stays empty,
 * and a parser failure becomes a PatternError that quotes the value. process_init builds on these
 * functions: it starts from the defaults, lets a base URL fill components that init leaves out,
 * then overwrites with init's own values. It handles the protocol before the port and pathname,
 * because both depend on the protocol found so far.
 */
#include "pattern_canonicalize.hpp"

#include "pattern_parser.hpp"
#include "url_parser.hpp"

namespace weburl::detail {

namespace {

std::unexpected<PatternError> invalid(std::string_view what, std::string_view value) {
  return std::unexpected(PatternError{"invalid " + std::string(what) + " \"" + std::string(value) + "\""});
}

// https://urlpattern.spec.whatwg.org/#create-a-dummy-url
Url dummy_url() {
  // Parsed on the first call only. The return by value gives each caller a copy of its own to
  // change.
  static const Url kDummy = *weburl::parse("https://dummy.invalid/");
  return kDummy;
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#canonicalize-a-protocol
Canonical canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  // A scheme is read at the start of a URL, so the value gets a dummy host after it: "HTTP" comes
  // back as "http".
  auto parsed = weburl::parse(std::string(value) + "://dummy.invalid/");
  if (!parsed) return invalid("protocol", value);
  return parsed->scheme();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-username
Canonical canonicalize_username(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  url.set_username(value);
  return url.username();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-password
Canonical canonicalize_password(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  url.set_password(value);
  return url.password();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hostname
Canonical canonicalize_hostname(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  // The override starts the parser in its hostname state, so the value is read as a host and not
  // as a URL with a scheme.
  if (!UrlParser::parse_with_override(value, url, State::hostname)) return invalid("hostname", value);
  return url.hostname();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-ipv6-hostname
Canonical canonicalize_ipv6_hostname(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  for (char c : value) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    // Checks characters, not the shape of the address: "[::AB1]" gives "[::ab1]", and a fragment
    // such as "1:2" passes too. A dot, as in an embedded IPv4 part, is refused.
    if (!hex && c != '[' && c != ']' && c != ':') return invalid("IPv6 hostname", value);
    result.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-port
Canonical canonicalize_port(std::string_view value, std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  // The scheme decides which port is the default: under "https", "443" comes back empty. An absent
  // protocol keeps the dummy's scheme, but an empty one still replaces it.
  if (protocol) UrlParser::set_scheme(url, std::string(*protocol));
  if (!UrlParser::parse_with_override(value, url, State::port)) return invalid("port", value);
  return url.port();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-pathname
Canonical canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  const bool leading_slash = value.front() == '/';
  // A path without a leading slash would gain one in the parser, so "/-" is put in front and cut
  // off again: "foo" goes in as "/-foo" and comes out as "foo". The "-" also keeps a leading ".."
  // from being resolved, since "-.." is an ordinary segment.
  std::string modified = leading_slash ? std::string(value) : "/-" + std::string(value);
  Url url = dummy_url();
  // The dummy URL already has the path "/"; left in place, the parsed segments would be added
  // after it.
  UrlParser::clear_path(url);
  if (!UrlParser::parse_with_override(modified, url, State::path_start)) return invalid("pathname", value);
  std::string result = url.pathname();
  if (!leading_slash) result.erase(0, 2);
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-opaque-pathname
Canonical canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  // The record must already have an opaque path, so that the text is not split into segments.
  Url url = UrlParser::opaque_path_record();
  if (!UrlParser::parse_with_override(value, url, State::opaque_path)) return invalid("pathname", value);
  return url.pathname();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-search
Canonical canonicalize_search(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  // Parsing enters at the query state, past the "?" step that would create the query, so an empty
  // one must be there first. The fragment below needs the same.
  UrlParser::set_query(url, std::string());
  if (!UrlParser::parse_with_override(value, url, State::query)) return invalid("search", value);
  return url.query().value_or("");
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hash
Canonical canonicalize_hash(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  UrlParser::set_fragment(url, std::string());
  if (!UrlParser::parse_with_override(value, url, State::fragment)) return invalid("hash", value);
  return url.fragment().value_or("");
}

namespace {

// https://urlpattern.spec.whatwg.org/#process-a-base-url-string
std::string process_base_url_string(std::string_view input, InitType type) {
  if (type != InitType::pattern) return std::string(input);
  // Base URL text is literal, but a pattern would read characters such as "+" as syntax: "a+b"
  // must become "a\+b".
  return escape_pattern_string(input);
}

// https://urlpattern.spec.whatwg.org/#is-an-absolute-pathname
bool is_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::url) return false;
  if (input.size() < 2) return false;
  // In a pattern the slash may stand behind an escape or an opening brace: "\/a" and "{/a}?" count
  // as absolute too.
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

}  // namespace

std::expected<UrlPatternInit, PatternError> process_init(const UrlPatternInit& init, InitType type,
                                                         const UrlPatternInit& defaults) {
  const bool pattern = type == InitType::pattern;
  UrlPatternInit result = defaults;
  // The base URL ends up spread over the components, so the result holds none, even if the
  // defaults do.
  result.base_url.reset();

  std::optional<Url> base;
  if (init.base_url) {
    auto parsed = weburl::parse(*init.base_url);
    if (!parsed) return std::unexpected(PatternError{"invalid base URL \"" + *init.base_url + "\""});
    base = std::move(*parsed);
    if (!init.protocol) result.protocol = process_base_url_string(base->scheme(), type);
    // Credentials are inherited for a URL only; a pattern that names none keeps the defaults.
    if (!pattern && !init.protocol && !init.hostname && !init.port && !init.username) {
      result.username = process_base_url_string(base->username(), type);
    }
    if (!pattern && !init.protocol && !init.hostname && !init.port && !init.username && !init.password) {
      result.password = process_base_url_string(base->password(), type);
    }
    if (!init.protocol && !init.hostname) result.hostname = process_base_url_string(base->hostname(), type);
    if (!init.protocol && !init.hostname && !init.port) result.port = process_base_url_string(base->port(), type);
    if (!init.protocol && !init.hostname && !init.port && !init.pathname) {
      result.pathname = process_base_url_string(base->pathname(), type);
    }
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search) {
      result.search = process_base_url_string(base->query().value_or(""), type);
    }
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search && !init.hash) {
      result.hash = process_base_url_string(base->fragment().value_or(""), type);
    }
  }

  // On an error `out` keeps its earlier value and the error goes up to the caller.
  auto assign = [](std::optional<std::string>& out, Canonical value) -> std::expected<void, PatternError> {
    if (!value) return std::unexpected(value.error());
    out = std::move(*value);
    return {};
  };

  // https://urlpattern.spec.whatwg.org/#process-protocol-for-init and the like: a pattern keeps its
  // text (less the delimiter), a URL part is canonicalised.
  auto process = [&](const std::optional<std::string>& in, std::optional<std::string>& out, std::string_view prefix,
                     std::string_view suffix, Canonical (*canonicalize)(std::string_view)) {
    // `in` must hold a value; the callers below test that first.
    std::string_view value = *in;
    if (!prefix.empty() && value.starts_with(prefix)) value.remove_prefix(prefix.size());
    if (!suffix.empty() && value.ends_with(suffix)) value.remove_suffix(suffix.size());
    // Pattern text still holds syntax such as ":id" or "*", which a canonicaliser would take for
    // literal text.
    return assign(out, pattern ? Canonical(std::string(value)) : canonicalize(value));
  };

  if (init.protocol) {
    if (auto r = process(init.protocol, result.protocol, "", ":", &canonicalize_protocol); !r) {
      return std::unexpected(r.error());
    }
  }
  if (init.username) {
    if (auto r = process(init.username, result.username, "", "", &canonicalize_username); !r) {
      return std::unexpected(r.error());
    }
  }
  if (init.password) {
    if (auto r = process(init.password, result.password, "", "", &canonicalize_password); !r) {
      return std::unexpected(r.error());
    }
  }
  if (init.hostname) {
    if (auto r = process(init.hostname, result.hostname, "", "", &canonicalize_hostname); !r) {
      return std::unexpected(r.error());
    }
  }
  if (init.port) {
    // Does not go through `process`, because its canonicaliser also takes the protocol. That may
    // come from init, the base URL or the defaults, so the protocol must be settled by now.
    if (auto r = assign(result.port, pattern ? Canonical(*init.port)
                                             : canonicalize_port(*init.port, result.protocol.value_or("")));
        !r) {
      return std::unexpected(r.error());
    }
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // A relative path replaces what follows the last slash of the base path: "c" against "/a/b"
    // gives "/a/c". Joining comes before canonicalising, so that a ".." can climb into the base's
    // segments. An opaque base path has no segments to join to.
    if (base && !base->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
      std::string base_path = process_base_url_string(base->pathname(), type);
      // Escaping adds backslashes but no slashes, so this search also works on escaped text.
      std::size_t slash = base_path.rfind('/');
      if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
    }
    // https://urlpattern.spec.whatwg.org/#process-pathname-for-init
    Canonical processed = std::move(pathname);
    if (!pattern) {
      const std::string protocol = result.protocol.value_or("");
      // With no protocol known, the path is treated as one made of segments; "mailto" would take
      // the opaque branch. The argument views the string inside `processed`, which is overwritten
      // only after the call has returned.
      processed = protocol.empty() || is_special_scheme(protocol) ? canonicalize_pathname(*processed)
                                                                  : canonicalize_opaque_pathname(*processed);
    }
    if (auto r = assign(result.pathname, std::move(processed)); !r) return std::unexpected(r.error());
  }
  if (init.search) {
    if (auto r = process(init.search, result.search, "?", "", &canonicalize_search); !r) {
      return std::unexpected(r.error());
    }
  }
  if (init.hash) {
    if (auto r = process(init.hash, result.hash, "#", "", &canonicalize_hash); !r) return std::unexpected(r.error());
  }
  return result;
}

}  // namespace weburl::detail
