// The basic URL parser with its state machine (https://url.spec.whatwg.org/#concept-basic-url-parser).
#pragma once

#include <optional>
#include <string_view>

#include "weburl/url.hpp"

namespace weburl {

// https://url.spec.whatwg.org/#scheme-start-state and the states after it.
enum class State : std::uint8_t {
  scheme_start,                       // #scheme-start-state
  scheme,                             // #scheme-state
  no_scheme,                          // #no-scheme-state
  special_relative_or_authority,      // #special-relative-or-authority-state
  path_or_authority,                  // #path-or-authority-state
  relative,                           // #relative-state
  relative_slash,                     // #relative-slash-state
  special_authority_slashes,          // #special-authority-slashes-state
  special_authority_ignore_slashes,   // #special-authority-ignore-slashes-state
  authority,                          // #authority-state
  host,                               // #host-state
  hostname,                           // #hostname-state
  port,                               // #port-state
  file,                               // #file-state
  file_slash,                         // #file-slash-state
  file_host,                          // #file-host-state
  path_start,                         // #path-start-state
  path,                               // #path-state
  opaque_path,                        // #cannot-be-a-base-url-path-state
  query,                              // #query-state
  fragment,                           // #fragment-state
};

class UrlParser {
 public:
  // Parses `input` into a new URL. Without `serialize`, href stays empty (for callers that read
  // only the components).
  static std::expected<Url, ParseError> parse(std::string_view input, const Url* base, bool serialize = true);
  // Runs the parser on an existing URL from `state_override` (the setters). Returns false on
  // failure; as in the standard, what was set before the failure stays set.
  static bool parse_with_override(std::string_view input, Url& url, State state_override);
  static void finish(Url& url) { url.serialize(); }

  // Direct access for URL pattern canonicalisation, which works on dummy URL records.
  static void set_scheme(Url& url, std::string scheme) { url.scheme_ = std::move(scheme); }
  static void clear_path(Url& url) { url.path_.clear(); }
  static void set_query(Url& url, std::optional<std::string> query) { url.query_ = std::move(query); }
  static void set_fragment(Url& url, std::optional<std::string> fragment) { url.fragment_ = std::move(fragment); }
  // A URL record with an empty opaque path and nothing else.
  static Url opaque_path_record() {
    Url url;
    url.opaque_path_ = true;
    return url;
  }
};

}  // namespace weburl
