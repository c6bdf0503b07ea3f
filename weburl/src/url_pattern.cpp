/*
 * Builds a URL pattern from a string or an init object and matches URLs against it, one URL
 * component at a time. Creation normalises the input into eight pattern strings, fills gaps with
 * "*", and compiles each into its own matcher. Matching splits the input into eight values and
 * succeeds when each matcher accepts its value. The two sides meet by index alone: protocol,
 * username, password, hostname, port, pathname, search, hash, so the arrays here must keep that
 * same order.
 */
#include <array>

#include "pattern_canonicalize.hpp"
#include "pattern_compile.hpp"
#include "url_parser.hpp"

namespace weburl {

namespace detail {

// One parsed part list feeds the regexp, the group names and the normalised pattern string, so
// these three describe the same pattern. A parse or regexp error is returned before any component
// exists.
std::expected<Component, PatternError> compile_component(std::string_view input, Canonicalizer encode,
                                                         const PatternOptions& options) {
  // 1. Let part list be the result of running parse a pattern string.
  auto parts = parse_pattern_string(input, options, EncodingCallback(encode));
  if (!parts) return std::unexpected(parts.error());
  // 2. Let (regular expression string, name list) be the result of running generate a regular
  //    expression and name list.
  auto [regex_string, names] = generate_regex_and_names(*parts, options);
  // 3-5. Compile it with the "v" flag ("vi" when ignoring case).
  auto regex = Regex::compile(regex_string, options.ignore_case);
  if (!regex) return std::unexpected(regex.error());
  // 6-7. The pattern string, and whether any part is a custom regexp.
  Component component;
  component.pattern_string = generate_pattern_string(*parts, options);
  component.regex = std::move(*regex);
  component.group_names = std::move(names);
  for (const Part& part : *parts) {
    if (part.type == PartType::regexp) component.has_regexp_groups = true;
  }
  // Shortcuts, equivalent to the regexp for these shapes.
  const auto& p = *parts;
  // A prefix, suffix or modifier would change which values fit, so just a bare wildcard such as
  // "*" takes this shortcut. Its group name is already stored above.
  if (p.size() == 1 && p[0].type == PartType::full_wildcard && p[0].prefix.empty() && p[0].suffix.empty() &&
      p[0].modifier == PartModifier::none) {
    component.shortcut = Component::Shortcut::any;
  } else if (!options.ignore_case) {
    // An empty part list leaves this true and `exact` empty, so an empty pattern stands for the
    // empty value. Under ignore_case, literal text stays with the regexp because letters may
    // differ in case.
    bool fixed = true;
    // A modifier rules the shortcut out: "{ab}?" accepts both "" and "ab", which no single string
    // can express.
    for (const Part& part : p) fixed = fixed && part.type == PartType::fixed_text && part.modifier == PartModifier::none;
    if (fixed) {
      component.shortcut = Component::Shortcut::exact;
      for (const Part& part : p) component.exact += part.value;
    }
  }
  return component;
}

// Runs the compiled protocol matcher on each special scheme, so a pattern that could match one
// counts too: "http{s}?" and "*" both return true, "data" returns false. Passing nullptr asks for
// no captures.
bool matches_special_scheme(const Component& protocol) {
  for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    if (protocol.match(scheme, nullptr)) return true;
  }
  return false;
}

}  // namespace detail

using detail::Component;

// Filled once by create() and then read by the const matching methods, which change nothing in it.
struct UrlPattern::Compiled {
  // protocol, username, password, hostname, port, pathname, search, hash
  std::array<Component, 8> components;
};

namespace {

const detail::PatternOptions kDefaultOptions{};
// With "." as the delimiter, a named group such as ":sub" in ":sub.example.com" stops at the next
// dot. The last value keeps hostname patterns out of ignore_case.
const detail::PatternOptions kHostnameOptions{".", "", false};

// Recognises an address in brackets by its opening alone, whether plain, inside a brace group as
// in "{[::1]}", or with the bracket escaped. What follows is left to the encoder chosen from this
// result.
bool is_ipv6_pattern(std::string_view hostname) {
  return hostname.starts_with("[") || hostname.starts_with("{[") || hostname.starts_with("\\[");
}

// The pointers refer into `init`, so they hold as long as that object stays in place. Their order
// is the index order of Compiled::components.
std::array<std::optional<std::string>*, 8> fields(UrlPatternInit& init) {
  return {&init.protocol, &init.username, &init.password, &init.hostname,
          &init.port,     &init.pathname, &init.search,   &init.hash};
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#url-pattern-create
std::expected<UrlPattern, PatternError> UrlPattern::create(const UrlPatternInput& input,
                                                           std::optional<std::string_view> base_url,
                                                           UrlPatternOptions options) {
  UrlPatternInit init;
  if (const auto* text = std::get_if<std::string>(&input)) {
    auto parsed = parse_constructor_string(*text);
    if (!parsed) return std::unexpected(parsed.error());
    init = std::move(*parsed);
    // A string such as "/x" yields no protocol, and without a base there is nothing to take one
    // from.
    if (!base_url && !init.protocol) {
      return std::unexpected(PatternError{"a relative pattern string needs a base URL"});
    }
    if (base_url) init.base_url = std::string(*base_url);
  } else {
    // An init object carries its own base_url field, so a second base beside it is refused rather
    // than ranked.
    if (base_url) return std::unexpected(PatternError{"a base URL is not allowed with an init object"});
    init = std::get<UrlPatternInit>(input);
  }

  auto processed = detail::process_init(init, detail::InitType::pattern, {});
  if (!processed) return std::unexpected(processed.error());
  // After this loop each of the eight fields holds a value, which the dereferences below depend
  // on. A component that was left out therefore matches anything.
  for (auto* field : fields(*processed)) {
    if (!*field) *field = "*";
  }
  // A parsed URL reports its default port as empty, so "https" with "443" must become "" or it
  // would match no parsed URL. The middle test is needed because "file" is special yet has no
  // default port. A protocol pattern such as "http{s}?" is not itself a scheme, so its port stays
  // as written.
  if (is_special_scheme(*processed->protocol) && default_port(*processed->protocol) &&
      *processed->port == std::to_string(*default_port(*processed->protocol))) {
    processed->port = "";
  }

  auto compiled = std::make_shared<Compiled>();
  auto& c = compiled->components;
  auto compile = [](std::string_view value, detail::Canonicalizer encode, const detail::PatternOptions& o,
                    Component& out) -> std::expected<void, PatternError> {
    auto component = detail::compile_component(value, encode, o);
    if (!component) return std::unexpected(component.error());
    out = std::move(*component);
    return {};
  };
  // Calls canonicalize_port with the value alone; a default port was already dropped above, where
  // the protocol is known.
  auto port_encoder = [](std::string_view value) { return detail::canonicalize_port(value); };
  // The case option reaches pathname, search and hash; the five components before them are
  // compiled case-sensitively whatever the caller asks.
  detail::PatternOptions compile_options = kDefaultOptions;
  compile_options.ignore_case = options.ignore_case;
  // "/" is both delimiter and prefix: in "/users/:id" the slash before ":id" belongs to the
  // group's part, and the group ends at the next slash.
  detail::PatternOptions pathname_options{"/", "/", options.ignore_case};

  std::expected<void, PatternError> r;
  if (r = compile(*processed->protocol, &detail::canonicalize_protocol, kDefaultOptions, c[0]); !r) return std::unexpected(r.error());
  if (r = compile(*processed->username, &detail::canonicalize_username, kDefaultOptions, c[1]); !r) return std::unexpected(r.error());
  if (r = compile(*processed->password, &detail::canonicalize_password, kDefaultOptions, c[2]); !r) return std::unexpected(r.error());
  r = is_ipv6_pattern(*processed->hostname)
          ? compile(*processed->hostname, &detail::canonicalize_ipv6_hostname, kHostnameOptions, c[3])
          : compile(*processed->hostname, &detail::canonicalize_hostname, kHostnameOptions, c[3]);
  if (!r) return std::unexpected(r.error());
  if (r = compile(*processed->port, port_encoder, kDefaultOptions, c[4]); !r) return std::unexpected(r.error());
  // c[0] must be compiled by now, since its matcher decides how the path is read. For "https" or
  // "*" the path splits at slashes; for "data" it is opaque text, with no delimiter to stop a
  // named group.
  r = detail::matches_special_scheme(c[0])
          ? compile(*processed->pathname, &detail::canonicalize_pathname, pathname_options, c[5])
          : compile(*processed->pathname, &detail::canonicalize_opaque_pathname, compile_options, c[5]);
  if (!r) return std::unexpected(r.error());
  if (r = compile(*processed->search, &detail::canonicalize_search, compile_options, c[6]); !r) return std::unexpected(r.error());
  if (r = compile(*processed->hash, &detail::canonicalize_hash, compile_options, c[7]); !r) return std::unexpected(r.error());
  return UrlPattern(std::move(compiled));
}

const std::string& UrlPattern::protocol() const { return compiled_->components[0].pattern_string; }
const std::string& UrlPattern::username() const { return compiled_->components[1].pattern_string; }
const std::string& UrlPattern::password() const { return compiled_->components[2].pattern_string; }
const std::string& UrlPattern::hostname() const { return compiled_->components[3].pattern_string; }
const std::string& UrlPattern::port() const { return compiled_->components[4].pattern_string; }
const std::string& UrlPattern::pathname() const { return compiled_->components[5].pattern_string; }
const std::string& UrlPattern::search() const { return compiled_->components[6].pattern_string; }
const std::string& UrlPattern::hash() const { return compiled_->components[7].pattern_string; }

// compile_component sets the flag for a custom group such as "(\\d+)"; plain names and wildcards
// leave it unset.
bool UrlPattern::has_regexp_groups() const {
  for (const auto& component : compiled_->components) {
    if (component.has_regexp_groups) return true;
  }
  return false;
}

namespace {

// The eight component values of a match input, or nullopt when the input does not parse. The
// values view `storage`.
struct MatchInput {
  // The views in `values` point into this object, so a filled MatchInput must not be moved or
  // copied: the views would still refer to the old strings.
  std::variant<std::monostate, Url, UrlPatternInit> storage;
  std::array<std::string_view, 8> values;
};

// Has three outcomes: an error for misuse of the arguments, false for input that does not parse,
// and true once `out` is filled. For a URL string the port slot is left to the caller.
std::expected<bool, PatternError> prepare_match(const UrlPatternInput& input, std::optional<std::string_view> base_url,
                                                MatchInput& out) {
  if (const auto* init = std::get_if<UrlPatternInit>(&input)) {
    if (base_url) return std::unexpected(PatternError{"a base URL is not allowed with an init object"});
    // Missing components default to "" here, whereas create() fills them with "*". An input
    // without a hash thus has an empty one, which a literal hash pattern rejects. The ninth value
    // is the base URL.
    UrlPatternInit defaults{"", "", "", "", "", "", "", "", std::nullopt};
    auto applied = detail::process_init(*init, detail::InitType::url, defaults);
    if (!applied) return false;
    // The object moves into storage before any view is taken, so the views refer to strings that
    // outlive this function.
    auto& stored = out.storage.emplace<UrlPatternInit>(std::move(*applied));
    auto f = fields(stored);
    for (std::size_t i = 0; i < 8; ++i) out.values[i] = f[i]->has_value() ? std::string_view(**f[i]) : "";
    return true;
  }
  std::optional<Url> base;
  if (base_url) {
    auto parsed = weburl::parse(*base_url);
    if (!parsed) return false;
    base = std::move(*parsed);
  }
  auto url = UrlParser::parse(std::get<std::string>(input), base ? &*base : nullptr, /*serialize=*/false);
  if (!url) return false;
  const Url& u = out.storage.emplace<Url>(std::move(*url));
  auto view = [](const std::optional<std::string>& s) { return s ? std::string_view(*s) : std::string_view(); };
  // Slot 4 stays empty because the port text needs an owner; test() and exec() keep it in a local
  // string. A missing query and an empty one both become an empty view, so patterns cannot tell
  // them apart.
  out.values = {u.scheme(), u.username(), u.password(), u.hostname(), {}, u.pathname(), view(u.query()),
                view(u.fragment())};
  return true;
}

}  // namespace

std::expected<bool, PatternError> UrlPattern::test(const UrlPatternInput& input,
                                                   std::optional<std::string_view> base_url) const {
  MatchInput prepared;
  auto ok = prepare_match(input, base_url, prepared);
  if (!ok) return std::unexpected(ok.error());
  if (!*ok) return false;
  // Declared outside the `if` because values[4] views it until the loop below has ended. Init
  // input has its port in place already.
  std::string port;
  if (const auto* url = std::get_if<Url>(&prepared.storage)) {
    port = url->port();
    prepared.values[4] = port;
  }
  for (std::size_t i = 0; i < 8; ++i) {
    if (!compiled_->components[i].match(prepared.values[i], nullptr)) return false;
  }
  return true;
}

// There is no base here, so a relative input fails to parse and counts as no match.
bool UrlPattern::matches(std::string_view input) const {
  auto url = UrlParser::parse(input, nullptr, /*serialize=*/false);
  return url && matches(*url);
}

// Matches an already parsed URL in place: the views read `url` directly, and just the port is held
// in a local string.
bool UrlPattern::matches(const Url& url) const {
  auto view = [](const std::optional<std::string>& s) { return s ? std::string_view(*s) : std::string_view(); };
  const std::string port = url.port();
  const std::array<std::string_view, 8> values = {url.scheme(),   url.username(), url.password(),
                                                  url.hostname(), port,           url.pathname(),
                                                  view(url.query()), view(url.fragment())};
  for (std::size_t i = 0; i < 8; ++i) {
    if (!compiled_->components[i].match(values[i], nullptr)) return false;
  }
  return true;
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match
std::expected<std::optional<UrlPatternResult>, PatternError> UrlPattern::exec(
    const UrlPatternInput& input, std::optional<std::string_view> base_url) const {
  MatchInput prepared;
  auto ok = prepare_match(input, base_url, prepared);
  if (!ok) return std::unexpected(ok.error());
  // Input that does not parse is an ordinary non-match, kept apart from the error above for
  // misused arguments.
  if (!*ok) return std::nullopt;
  std::string port;
  if (const auto* url = std::get_if<Url>(&prepared.storage)) {
    port = url->port();
    prepared.values[4] = port;
  }
  UrlPatternResult result;
  // Records the arguments as given, input first and then the base URL if there was one, not their
  // parsed form.
  result.inputs.push_back(input);
  if (base_url) result.inputs.emplace_back(std::string(*base_url));
  std::array<ComponentResult*, 8> outs{&result.protocol, &result.username, &result.password, &result.hostname,
                                       &result.port,     &result.pathname, &result.search,   &result.hash};
  std::vector<std::optional<std::string_view>> groups;
  for (std::size_t i = 0; i < 8; ++i) {
    const Component& component = compiled_->components[i];
    const std::string_view value = prepared.values[i];
    // One failing component discards the whole result, including groups already collected.
    if (!component.match(value, &groups)) return std::nullopt;
    // https://urlpattern.spec.whatwg.org/#create-a-component-match-result
    outs[i]->input = value;
    // Names and captures pair up by position, and the shorter list sets the limit.
    for (std::size_t g = 0; g < groups.size() && g < component.group_names.size(); ++g) {
      // Captures are copied into strings because `prepared` is gone after the return. A group that
      // took no part stays nullopt, distinct from one that matched "".
      outs[i]->groups.emplace_back(component.group_names[g],
                                   groups[g] ? std::optional<std::string>(std::string(*groups[g])) : std::nullopt);
    }
  }
  return result;
}

}  // namespace weburl
