// https://urlpattern.spec.whatwg.org/#constructor-string-parsing
#include "pattern_canonicalize.hpp"
#include "pattern_compile.hpp"
#include "pattern_parser.hpp"

namespace weburl {

namespace {

using detail::Token;
using detail::TokenType;

// https://urlpattern.spec.whatwg.org/#constructor-string-parser-state
enum class ParserState : unsigned char {
  init,
  protocol,
  authority,
  username,
  password,
  hostname,
  port,
  pathname,
  search,
  hash,
  done,
};

class ConstructorStringParser {
 public:
  ConstructorStringParser(std::string_view input, std::vector<Token> tokens)
      : input_(input), tokens_(std::move(tokens)) {}

  std::expected<UrlPatternInit, PatternError> run() {
    while (token_index_ < tokens_.size()) {
      // One token per turn is the default. change_state() and rewind() set the increment to 0
      // because they have already placed token_index_ where the next turn must look.
      token_increment_ = 1;
      if (tokens_[token_index_].type == TokenType::end) {
        // The end came without a protocol, so the string is relative and its first token decides.
        // A leading "#" or "?" is skipped, while a pathname keeps its first character. Protocol
        // and hostname stay unset, which differs from being empty.
        if (state_ == ParserState::init) {
          rewind();
          if (is_hash_prefix()) {
            change_state(ParserState::hash, 1);
          } else if (is_search_prefix()) {
            change_state(ParserState::search, 1);
          } else {
            change_state(ParserState::pathname, 0);
          }
          token_index_ += token_increment_;
          continue;
        }
        if (state_ == ParserState::authority) {
          rewind_and_set_state(ParserState::hostname);
          token_index_ += token_increment_;
          continue;
        }
        change_state(ParserState::done, 0);
        break;
      }
      // Delimiters inside "{...}" do not split the string: tokens are passed over until the
      // matching close, with nested opens counted. The end token is tested earlier, so an unclosed
      // group still ends the loop.
      if (is_group_open()) {
        ++group_depth_;
        token_index_ += token_increment_;
        continue;
      }
      if (group_depth_ > 0) {
        if (is_group_close()) {
          --group_depth_;
        } else {
          token_index_ += token_increment_;
          continue;
        }
      }
      switch (state_) {
        case ParserState::init:
          if (is_protocol_suffix()) rewind_and_set_state(ParserState::protocol);
          break;
        case ParserState::protocol:
          if (is_protocol_suffix()) {
            // This must run before change_state(), which moves component_start_: the protocol text
            // is sliced from there up to the current ":".
            if (auto r = compute_protocol_matches_special_scheme(); !r) return std::unexpected(r.error());
            ParserState next_state = ParserState::pathname;
            std::size_t skip = 1;
            // A skip of 3 passes "://". Without the slashes a special scheme still has an
            // authority after the ":", while "data:/x" goes straight to the pathname "/x".
            if (next_is_authority_slashes()) {
              next_state = ParserState::authority;
              skip = 3;
            } else if (protocol_matches_special_scheme_) {
              next_state = ParserState::authority;
            }
            change_state(next_state, skip);
          }
          break;
        case ParserState::authority:
          // An "@" before the path shows that credentials come first, which is known only after
          // scanning. Either way the authority is read again from its start.
          if (is_identity_terminator()) {
            rewind_and_set_state(ParserState::username);
          } else if (is_pathname_start() || is_search_prefix() || is_hash_prefix()) {
            rewind_and_set_state(ParserState::hostname);
          }
          break;
        case ParserState::username:
          if (is_password_prefix()) {
            change_state(ParserState::password, 1);
          } else if (is_identity_terminator()) {
            change_state(ParserState::hostname, 1);
          }
          break;
        case ParserState::password:
          if (is_identity_terminator()) change_state(ParserState::hostname, 1);
          break;
        case ParserState::hostname:
          // Colons inside brackets belong to the address: in "[::1]:8080" the depth is 1 at the
          // first two and 0 at the last, which starts the port.
          if (is_ipv6_open()) {
            ++ipv6_bracket_depth_;
          } else if (is_ipv6_close()) {
            --ipv6_bracket_depth_;
          } else if (is_port_prefix() && ipv6_bracket_depth_ == 0) {
            change_state(ParserState::port, 1);
          } else if (is_pathname_start()) {
            change_state(ParserState::pathname, 0);
          } else if (is_search_prefix()) {
            change_state(ParserState::search, 1);
          } else if (is_hash_prefix()) {
            change_state(ParserState::hash, 1);
          }
          break;
        case ParserState::port:
          if (is_pathname_start()) {
            change_state(ParserState::pathname, 0);
          } else if (is_search_prefix()) {
            change_state(ParserState::search, 1);
          } else if (is_hash_prefix()) {
            change_state(ParserState::hash, 1);
          }
          break;
        case ParserState::pathname:
          if (is_search_prefix()) {
            change_state(ParserState::search, 1);
          } else if (is_hash_prefix()) {
            change_state(ParserState::hash, 1);
          }
          break;
        case ParserState::search:
          if (is_hash_prefix()) change_state(ParserState::hash, 1);
          break;
        case ParserState::hash:
        case ParserState::done:
          break;
      }
      token_index_ += token_increment_;
    }
    // A hostname written without a port means the default port; an unset port would stand for a
    // wildcard instead.
    if (result_.hostname && !result_.port) result_.port = "";
    return result_;
  }

 private:
  // https://urlpattern.spec.whatwg.org/#change-state
  void change_state(ParserState new_state, std::size_t skip) {
    // The finished component is sliced before state_, token_index_ and component_start_ change,
    // because storing it depends on all three.
    if (state_ != ParserState::init && state_ != ParserState::authority && state_ != ParserState::done) {
      component(state_) = make_component_string();
    }
    if (state_ != ParserState::init && new_state != ParserState::done) {
      const bool before_host = state_ == ParserState::protocol || state_ == ParserState::authority ||
                               state_ == ParserState::username || state_ == ParserState::password;
      if (before_host &&
          (new_state == ParserState::port || new_state == ParserState::pathname ||
           new_state == ParserState::search || new_state == ParserState::hash) &&
          !result_.hostname) {
        result_.hostname = "";
      }
      const bool before_path = before_host || state_ == ParserState::hostname || state_ == ParserState::port;
      if (before_path && (new_state == ParserState::search || new_state == ParserState::hash) && !result_.pathname) {
        result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
      }
      const bool before_search = before_path || state_ == ParserState::pathname;
      if (before_search && new_state == ParserState::hash && !result_.search) result_.search = "";
    }
    state_ = new_state;
    token_index_ += skip;
    component_start_ = token_index_;
    token_increment_ = 0;
  }

  // States without a component must not be passed: they would fall to the default and overwrite
  // the hash.
  std::optional<std::string>& component(ParserState state) {
    switch (state) {
      case ParserState::protocol: return result_.protocol;
      case ParserState::username: return result_.username;
      case ParserState::password: return result_.password;
      case ParserState::hostname: return result_.hostname;
      case ParserState::port: return result_.port;
      case ParserState::pathname: return result_.pathname;
      case ParserState::search: return result_.search;
      default: return result_.hash;
    }
  }

  void rewind() {
    token_index_ = component_start_;
    token_increment_ = 0;
  }
  void rewind_and_set_state(ParserState state) {
    rewind();
    state_ = state;
  }

  // https://urlpattern.spec.whatwg.org/#get-a-safe-token
  const Token& safe_token(std::size_t index) const {
    // Looking ahead near the end gives the last token instead of running off the vector, which
    // needs tokens_ to hold at least one.
    if (index < tokens_.size()) return tokens_[index];
    return tokens_.back();
  }
  // https://urlpattern.spec.whatwg.org/#is-a-non-special-pattern-char
  bool is_non_special_pattern_char(std::size_t index, std::string_view value) const {
    const Token& token = safe_token(index);
    if (token.value != value) return false;
    return token.type == TokenType::character || token.type == TokenType::escaped_character ||
           token.type == TokenType::invalid_character;
  }
  bool is_protocol_suffix() const { return is_non_special_pattern_char(token_index_, ":"); }
  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(token_index_ + 1, "/") && is_non_special_pattern_char(token_index_ + 2, "/");
  }
  bool is_identity_terminator() const { return is_non_special_pattern_char(token_index_, "@"); }
  bool is_password_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
  bool is_port_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
  bool is_pathname_start() const { return is_non_special_pattern_char(token_index_, "/"); }
  // https://urlpattern.spec.whatwg.org/#is-a-search-prefix
  bool is_search_prefix() const {
    // A bare "?" is tokenized as a modifier. After a name, regexp, "}" or "*" it belongs to that
    // part, as in ":id?"; after other tokens, as in "h?q", or at the very start it begins the
    // search.
    if (is_non_special_pattern_char(token_index_, "?")) return true;
    if (tokens_[token_index_].value != "?") return false;
    if (token_index_ == 0) return true;
    const Token& previous = safe_token(token_index_ - 1);
    return previous.type != TokenType::name && previous.type != TokenType::regexp &&
           previous.type != TokenType::close && previous.type != TokenType::asterisk;
  }
  bool is_hash_prefix() const { return is_non_special_pattern_char(token_index_, "#"); }
  bool is_group_open() const { return tokens_[token_index_].type == TokenType::open; }
  bool is_group_close() const { return tokens_[token_index_].type == TokenType::close; }
  bool is_ipv6_open() const { return is_non_special_pattern_char(token_index_, "["); }
  bool is_ipv6_close() const { return is_non_special_pattern_char(token_index_, "]"); }

  // https://urlpattern.spec.whatwg.org/#make-a-component-string
  std::string make_component_string() const {
    const std::size_t end = tokens_[token_index_].index;
    const std::size_t start = safe_token(component_start_).index;
    return std::string(input_.substr(start, end - start));
  }

  // https://urlpattern.spec.whatwg.org/#compute-protocol-matches-a-special-scheme-flag
  std::expected<void, PatternError> compute_protocol_matches_special_scheme() {
    // The protocol may itself be a pattern, such as "http{s}?", so it is compiled and tested
    // against the special schemes; comparing the text would miss it.
    auto component = detail::compile_component(make_component_string(), &detail::canonicalize_protocol, {});
    if (!component) return std::unexpected(component.error());
    protocol_matches_special_scheme_ = detail::matches_special_scheme(*component);
    return {};
  }

  std::string_view input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  std::size_t component_start_ = 0;
  std::size_t token_index_ = 0;
  std::size_t token_increment_ = 1;
  int group_depth_ = 0;
  int ipv6_bracket_depth_ = 0;
  // Stays false for a relative string. It decides whether an authority may follow without slashes
  // and which pathname fills a gap.
  bool protocol_matches_special_scheme_ = false;
  ParserState state_ = ParserState::init;
};

}  // namespace

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
std::expected<UrlPatternInit, PatternError> parse_constructor_string(std::string_view input) {
  auto tokens = detail::tokenize(input, detail::TokenizePolicy::lenient);
  if (!tokens) return std::unexpected(tokens.error());
  return ConstructorStringParser(input, std::move(*tokens)).run();
}

}  // namespace weburl
