/*
 * Parses URL text with the state machine of the WHATWG URL Standard, adding bulk scans where a run
 * of bytes needs no decision. Both entry points first pass the input through clean_input, then
 * build a Machine whose references point at the fields of the target Url, so results are written
 * in place as states complete. A full parse starts at scheme_start and may borrow parts from a
 * base. An override parse starts at a given state, edits an existing URL and stops once its part
 * is done, which is why many states test has_override.
 */
#include "url_parser.hpp"

#include <algorithm>
#include <string>

#include "host.hpp"
#include "percent_encode.hpp"

namespace weburl {
namespace {

using detail::append_encoded;
using detail::EncodeSet;

// Setting bit 0x20 folds upper case onto lower case. The neighbours stay outside the range: "@"
// becomes 0x60, just below "a", and "[" becomes 0x7B, just above "z". End of input, -1, stays
// negative and fails.
bool is_ascii_alpha(int c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
char to_lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

// https://url.spec.whatwg.org/#windows-drive-letter
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}
// The form found in stored file paths: the path state rewrites "C|" to "C:" when it is the first
// segment, so checks on stored paths need no "|".
bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}
// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
bool starts_with_windows_drive_letter(std::string_view s) {
  // The letter must be a whole segment: "C:" and "C:/x" match, "C:x" does not.
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
  // The size test comes first because std::equal takes no end for b and would read past a shorter
  // one.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return to_lower(x) == to_lower(y); });
}
// Whether a segment can be a dot segment at all: at most six bytes, starting with "." or "%".
bool may_be_dot_segment(std::string_view s) { return !s.empty() && s.size() <= 6 && (s[0] == '.' || s[0] == '%'); }
// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot(std::string_view s) {
  return may_be_dot_segment(s) && (s == "." || equals_ignore_case(s, "%2e"));
}
// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot(std::string_view s) {
  return may_be_dot_segment(s) && (s == ".." || equals_ignore_case(s, ".%2e") || equals_ignore_case(s, "%2e.") ||
                                   equals_ignore_case(s, "%2e%2e"));
}

// Removes every ASCII tab or newline; with `trim`, also leading and trailing C0 controls and spaces.
std::string_view clean_input(std::string_view input, bool trim, std::string& storage) {
  // Full parses trim; override parses do not, so a setter's leading and trailing spaces reach the
  // state machine.
  if (trim) {
    while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
    while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  }
  // One pass finds whether anything needs removing (tab, LF, CR) or checking (non-ASCII bytes).
  // Bytes 0x0E..0x7F need nothing; one branch-free pass looks for any other.
  unsigned char unusual = 0;
  // Unsigned wrap-around turns two range checks into one: 0x0E..0x7F map to 0..0x71, 0x80 maps to
  // 0x72, and a tab (0x09) wraps to 0xFB. The OR without an early exit leaves the loop easy to
  // vectorize.
  for (char ch : input) unusual |= static_cast<unsigned char>(static_cast<unsigned char>(ch) - 0x0E) >= 0x72;
  bool has_tab_or_newline = false;
  bool has_non_ascii = false;
  if (unusual != 0) {
    for (char ch : input) {
      const auto c = static_cast<unsigned char>(ch);
      has_tab_or_newline |= c == '\t' || c == '\n' || c == '\r';
      has_non_ascii |= c >= 0x80;
    }
  }
  if (has_tab_or_newline) {
    storage.reserve(input.size());
    for (char c : input) {
      if (c != '\t' && c != '\n' && c != '\r') storage.push_back(c);
    }
    // From here the view points into storage, so the caller must keep storage alive and unchanged
    // for as long as it uses the result.
    input = storage;
  }
  std::string repaired;
  // The repair writes to a second string because input may already be a view of storage. The view
  // is then taken again, as the move replaces the bytes it pointed at.
  if (has_non_ascii && detail::repair_utf8(input, repaired)) {
    storage = std::move(repaired);
    input = storage;
  }
  return input;
}

// Each segment is stored with its own leading "/", so counting slashes counts segments: "/a/" has
// two, the last one empty.
std::size_t path_segment_count(const std::string& path) {
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
}
std::string_view first_path_segment(const std::string& path) {
  if (path.empty()) return {};
  // The search starts after the leading slash. For "/C:/a" it finds index 3 and yields the two
  // characters "C:"; with no second slash the rest of the path is the segment. The result is a
  // view into path.
  std::size_t end = path.find('/', 1);
  return std::string_view(path).substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

}  // namespace

namespace detail {

// One run of the state machine over one input. It owns no URL data: the references must outlive
// it, and base_ may be null. special_ and file_ cache facts about scheme_, so code that assigns
// scheme_ must refresh them, by scheme_changed() or directly as the file state does.
class Machine {
 public:
  Machine(std::string_view input, Url& url, const Url* base, std::optional<State> state_override,
          std::string& scheme, std::string& username, std::string& password, std::string& host,
          HostKind& host_kind, std::optional<std::uint16_t>& port, bool& opaque_path, std::string& path,
          std::optional<std::string>& query, std::optional<std::string>& fragment)
      : input_(input),
        url_(url),
        base_(base),
        override_(state_override),
        scheme_(scheme),
        username_(username),
        password_(password),
        host_(host),
        host_kind_(host_kind),
        port_(port),
        opaque_path_(opaque_path),
        path_(path),
        query_(query),
        fragment_(fragment),
        special_(is_special_scheme(scheme)),
        file_(scheme == "file") {}

  // Outcome of a run: ok, failure, or an early return that leaves the URL as it is (overrides).
  enum class Outcome { ok, failure, early_return };

  // Writes the URL fields as it goes, so a failure can leave some of them changed. The error text
  // is not set on every failure: several override refusals return without one.
  Outcome run(std::string& error);

 private:
  // Returns int so that end of input (-1) differs from every byte value, 0xFF included.
  int c() const { return pointer_ < size() ? static_cast<unsigned char>(input_[pointer_]) : kEof; }
  std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(input_.size()); }
  std::string_view remaining() const {
    return pointer_ + 1 < size() ? input_.substr(static_cast<std::size_t>(pointer_ + 1)) : std::string_view{};
  }
  std::string_view from_pointer() const {
    return pointer_ < size() ? input_.substr(static_cast<std::size_t>(pointer_)) : std::string_view{};
  }
  bool special() const { return special_; }
  std::string_view span(std::ptrdiff_t from, std::ptrdiff_t to) const {
    return input_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  }
  void scheme_changed() {
    special_ = is_special_scheme(scheme_);
    file_ = scheme_ == "file";
  }
  bool includes_credentials() const { return !username_.empty() || !password_.empty(); }
  void shorten_path() {
    // A lone drive letter is the root of a file path: ".." leaves "/C:" as it is, but shortens
    // "/C:/a" to "/C:". An empty path is left empty.
    if (file_ && path_segment_count(path_) == 1 &&
        is_normalized_windows_drive_letter(first_path_segment(path_))) {
      return;
    }
    std::size_t slash = path_.rfind('/');
    if (slash != std::string::npos) path_.erase(slash);
  }
  void append_segment(std::string_view segment) {
    path_.push_back('/');
    path_.append(segment);
  }
  // Needs a non-null base_. Path and query are left to the caller, because the relative forms
  // differ in what they keep of those.
  void copy_authority_from_base() {
    username_ = base_->username_;
    password_ = base_->password_;
    host_ = base_->host_;
    host_kind_ = base_->host_kind_;
    port_ = base_->port_;
  }
  bool set_host(std::string_view text, bool is_opaque, std::string& error) {
    // The result is checked before any field is written, so a host that fails to parse leaves the
    // previous one in place.
    auto parsed = detail::parse_host(text, is_opaque);
    if (!parsed) {
      error = parsed.error().message;
      return false;
    }
    host_ = std::move(parsed->serialized);
    host_kind_ = parsed->kind;
    return true;
  }

  static constexpr int kEof = -1;

  std::string_view input_;
  [[maybe_unused]] Url& url_;
  const Url* base_;
  std::optional<State> override_;
  std::string& scheme_;
  std::string& username_;
  std::string& password_;
  std::string& host_;
  HostKind& host_kind_;
  std::optional<std::uint16_t>& port_;
  bool& opaque_path_;
  std::string& path_;
  std::optional<std::string>& query_;
  std::optional<std::string>& fragment_;
  // Signed, because a state may step back to -1 and rely on the loop's increment to return to the
  // first byte.
  std::ptrdiff_t pointer_ = 0;
  bool special_ = false;
  bool file_ = false;  // the scheme is "file"
};

Machine::Outcome Machine::run(std::string& error) {
  State state = override_.value_or(State::scheme_start);
  std::string buffer;
  std::string_view host_text;  // the host, when it could be read in place from the input
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  const bool has_override = override_.has_value();

  // Each turn handles one position, then advances. A state that does "--pointer_" cancels the
  // advance, so the next state sees the same character. End of input is handled like a character,
  // which lets states finish their pending buffer there.
  for (;; ++pointer_) {
    const int c = this->c();
    switch (state) {
      case State::scheme_start:
        if (is_ascii_alpha(c)) {
          buffer.push_back(to_lower(c));
          state = State::scheme;
        } else if (!has_override) {
          state = State::no_scheme;
          --pointer_;
        } else {
          error = "scheme must start with an ASCII letter";
          return Outcome::failure;
        }
        break;

      case State::scheme:
        if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer.push_back(to_lower(c));
          // The rest of the scheme's characters at once.
          while (pointer_ + 1 < size()) {
            const int d = static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_ + 1)]);
            if (!(is_ascii_alpha(d) || is_ascii_digit(d) || d == '+' || d == '-' || d == '.')) break;
            buffer.push_back(to_lower(d));
            ++pointer_;
          }
        } else if (c == ':') {
          if (has_override) {
            bool buffer_special = is_special_scheme(buffer);
            // A scheme change may not cross between special and non-special, since the two groups
            // differ in host and path rules. The URL is left untouched and this does not count as
            // a failure.
            if (special() != buffer_special) return Outcome::early_return;
            // A file URL has no credentials and no port, so a URL that has either cannot become
            // one.
            if ((includes_credentials() || port_) && buffer == "file") return Outcome::early_return;
            // The reverse case: the other special schemes need a host, which this file URL lacks.
            if (file_ && host_kind_ == HostKind::empty) return Outcome::early_return;
          }
          scheme_ = buffer;
          scheme_changed();
          if (has_override) {
            // A port may become the default under the new scheme: 443 on http is dropped when the
            // scheme turns into https.
            if (port_ && port_ == default_port(scheme_)) port_.reset();
            return Outcome::ok;
          }
          buffer.clear();
          if (file_) {
            state = State::file;
          } else if (special() && base_ != nullptr && base_->scheme_ == scheme_) {
            // With a base of the same scheme, "https:p" can be a relative reference; the next
            // state decides by looking for "//".
            state = State::special_relative_or_authority;
          } else if (special()) {
            state = State::special_authority_slashes;
          } else if (!remaining().empty() && remaining().front() == '/') {
            state = State::path_or_authority;
            // Steps over the slash just peeked at, so that path_or_authority judges the character
            // after it.
            ++pointer_;
          } else {
            opaque_path_ = true;
            path_.clear();
            path_.reserve(static_cast<std::size_t>(size() - pointer_));
            state = State::opaque_path;
          }
        } else if (!has_override) {
          buffer.clear();
          state = State::no_scheme;
          // The text was no scheme after all, as in "dir/file", so reading restarts: the loop's
          // increment turns -1 into 0.
          pointer_ = -1;
        } else {
          error = "scheme contains an invalid code point";
          return Outcome::failure;
        }
        break;

      case State::no_scheme:
        // An opaque base path has no segments to resolve against, so such a base accepts nothing
        // but a fragment.
        if (base_ == nullptr || (base_->opaque_path_ && c != '#')) {
          error = "relative URL without a usable base";
          return Outcome::failure;
        } else if (base_->opaque_path_ && c == '#') {
          scheme_ = base_->scheme_;
          scheme_changed();
          opaque_path_ = true;
          path_ = base_->path_;
          query_ = base_->query_;
          fragment_ = std::string();
          state = State::fragment;
        } else if (base_->scheme_ != "file") {
          state = State::relative;
          --pointer_;
        } else {
          state = State::file;
          --pointer_;
        }
        break;

      case State::special_relative_or_authority:
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
          state = State::special_authority_ignore_slashes;
          ++pointer_;
        } else {
          state = State::relative;
          --pointer_;
        }
        break;

      case State::path_or_authority:
        if (c == '/') {
          state = State::authority;
        } else {
          state = State::path;
          --pointer_;
        }
        break;

      case State::relative:
        scheme_ = base_->scheme_;
        scheme_changed();
        if (c == '/') {
          state = State::relative_slash;
        } else if (special() && c == '\\') {
          state = State::relative_slash;
        } else {
          // Starts as a copy of the base without its fragment; the branches below replace what the
          // reference overrides. An empty reference therefore keeps the base's path and query.
          copy_authority_from_base();
          path_ = base_->path_;
          query_ = base_->query_;
          if (c == '?') {
            query_ = std::string();
            state = State::query;
          } else if (c == '#') {
            fragment_ = std::string();
            state = State::fragment;
          } else if (c != kEof) {
            query_.reset();
            // Drops the base's last segment before the new ones are appended: "c" against "/a/b"
            // leaves "/a", then gives "/a/c".
            shorten_path();
            state = State::path;
            --pointer_;
          }
        }
        break;

      case State::relative_slash:
        if (special() && (c == '/' || c == '\\')) {
          state = State::special_authority_ignore_slashes;
        } else if (c == '/') {
          state = State::authority;
        } else {
          // A single leading slash keeps the base's authority but not its path: path_ stays empty
          // and is built from the input.
          copy_authority_from_base();
          state = State::path;
          --pointer_;
        }
        break;

      case State::special_authority_slashes:
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
          state = State::special_authority_ignore_slashes;
          ++pointer_;
        } else {
          state = State::special_authority_ignore_slashes;
          --pointer_;
        }
        break;

      case State::special_authority_ignore_slashes:
        // Skips any number of slashes and backslashes, so "h" and "////h" lead to the same
        // authority.
        if (c != '/' && c != '\\') {
          state = State::authority;
          --pointer_;
        }
        break;

      case State::authority:
        if (!at_sign_seen && buffer.empty()) {
          // Fast path: without an "@" before the authority ends, the authority is all host, and the
          // standard's rewind lands right here: go to the host state directly.
          std::ptrdiff_t end = pointer_;
          bool at_sign = false;
          for (; end < size(); ++end) {
            const char d = input_[static_cast<std::size_t>(end)];
            // These stops must match those of the buffered branch below and of the host state;
            // otherwise an "@" in the path or query would be taken for the end of credentials.
            if (d == '/' || d == '?' || d == '#' || (special() && d == '\\')) break;
            if (d == '@') {
              at_sign = true;
              break;
            }
          }
          if (!at_sign) {
            state = State::host;
            --pointer_;
            break;
          }
        }
        if (c == '@') {
          // An earlier "@" turns out to belong to the credentials, so it is put back encoded:
          // "a@b@h" gives the username "a%40b" and the host "h".
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char cp : buffer) {
            // The first ":" separates username from password and is not stored; later ones are
            // part of the password. The flag outlives the buffer, so in "u:p@q@h" the "q" also
            // joins the password.
            if (cp == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded(password_token_seen ? password_ : username_, static_cast<unsigned char>(cp),
                           EncodeSet::userinfo);
          }
          buffer.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
          if (at_sign_seen && buffer.empty()) {
            error = "credentials without a host";
            return Outcome::failure;
          }
          // Goes back to reread the buffered bytes as the host. In "u@host/" the pointer is at 6
          // and the buffer holds 4 bytes, so it moves to 1 and the increment lands on "h" at 2.
          // This works because the buffer holds input bytes unencoded since the last "@".
          pointer_ -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::host;
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::host:
      case State::hostname:
        // File hosts have rules of their own, such as dropping "localhost", so setters on a file
        // URL are sent to that state.
        if (has_override && file_) {
          --pointer_;
          state = State::file_host;
        } else if (c == ':' && !inside_brackets) {
          // The host is in one of two places: host_text when it could be viewed in the input, else
          // buffer. A null data pointer marks host_text as unused, so it is reset after each use.
          const std::string_view text = host_text.data() != nullptr ? host_text : std::string_view(buffer);
          if (text.empty()) {
            error = "host is missing";
            return Outcome::failure;
          }
          // Comes before set_host so that a hostname value with a port changes nothing.
          if (override_ == State::hostname) return Outcome::failure;
          if (!set_host(text, !special(), error)) return Outcome::failure;
          buffer.clear();
          host_text = {};
          state = State::port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
          const std::string_view text = host_text.data() != nullptr ? host_text : std::string_view(buffer);
          --pointer_;
          if (special() && text.empty()) {
            error = "host is missing";
            return Outcome::failure;
          }
          // A setter may empty the host of a non-special URL, but not while credentials or a port
          // depend on it.
          if (has_override && text.empty() && (includes_credentials() || port_)) return Outcome::failure;
          if (!set_host(text, !special(), error)) return Outcome::failure;
          buffer.clear();
          host_text = {};
          state = State::path_start;
          if (has_override) return Outcome::ok;
        } else if (buffer.empty() && host_text.data() == nullptr && c != '[') {
          // A plain host name: read it straight from the input, without copying it into the buffer.
          std::ptrdiff_t end = pointer_ + 1;
          for (; end < size(); ++end) {
            const char d = input_[static_cast<std::size_t>(end)];
            if (d == ':' || d == '/' || d == '?' || d == '#' || d == '[' || d == '\\') break;
          }
          // A bracket makes a later ":" ambiguous, so the bytes read so far go to the buffer and
          // the next turn handles the "[" itself.
          if (end < size() && input_[static_cast<std::size_t>(end)] == '[') {
            buffer.append(span(pointer_, end));  // brackets follow: the general path below takes over
          } else {
            host_text = span(pointer_, end);
          }
          pointer_ = end - 1;
        } else {
          // Reached when the plain scan stopped at a backslash that is no delimiter, as in a
          // non-special URL. The viewed part moves to the buffer, which then collects the rest.
          if (host_text.data() != nullptr) {
            buffer.assign(host_text);
            host_text = {};
          }
          // Inside brackets ":" belongs to an IPv6 address: in "[::1]:81" only the last colon
          // starts the port.
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::port:
        if (is_ascii_digit(c)) {
          // Under an override the first non-digit ends the port, whatever it is; a full parse
          // accepts only a delimiter or the end there.
          buffer.push_back(static_cast<char>(c));
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\') || has_override) {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (char d : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(d - '0');
              // Checking after every digit bounds the value at 655359 before the test, so long
              // digit strings cannot overflow. Leading zeros are harmless: "0081" is 81.
              if (port > 65535) {
                error = "port is out of range";
                return Outcome::failure;
              }
            }
            // A default port is stored as no port, so 443 under https also clears an earlier one.
            // A scheme without a default never matches, as an empty optional equals no number.
            if (default_port(scheme_) == port) {
              port_.reset();
            } else {
              port_ = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
            if (has_override) return Outcome::ok;
          }
          // A setter needs at least one digit. A full parse accepts an empty port, as in "h:/p",
          // and leaves port_ unset.
          if (has_override) return Outcome::failure;
          state = State::path_start;
          --pointer_;
        } else {
          error = "port contains a non-digit";
          return Outcome::failure;
        }
        break;

      case State::file:
        scheme_ = "file";
        special_ = true;
        file_ = true;
        host_.clear();
        // Empty, not none: the serializer writes "//" for a file URL even without a host name.
        host_kind_ = HostKind::empty;
        if (c == '/' || c == '\\') {
          state = State::file_slash;
        } else if (base_ != nullptr && base_->scheme_ == "file") {
          host_ = base_->host_;
          host_kind_ = base_->host_kind_;
          path_ = base_->path_;
          query_ = base_->query_;
          if (c == '?') {
            query_ = std::string();
            state = State::query;
          } else if (c == '#') {
            fragment_ = std::string();
            state = State::fragment;
          } else if (c != kEof) {
            query_.reset();
            // A drive letter in the reference replaces the whole base path. Against "/C:/a/b", "c"
            // gives "/C:/a/c", but "D:" gives "/D:".
            if (!starts_with_windows_drive_letter(from_pointer())) {
              shorten_path();
            } else {
              path_.clear();
            }
            state = State::path;
            --pointer_;
          }
        } else {
          state = State::path;
          --pointer_;
        }
        break;

      case State::file_slash:
        if (c == '/' || c == '\\') {
          state = State::file_host;
        } else {
          if (base_ != nullptr && base_->scheme_ == "file") {
            host_ = base_->host_;
            host_kind_ = base_->host_kind_;
            if (!starts_with_windows_drive_letter(from_pointer()) &&
                is_normalized_windows_drive_letter(first_path_segment(base_->path_))) {
              // A rooted path stays on the base's drive unless it names its own: "/x" against
              // "/C:/a" gives "/C:/x".
              append_segment(first_path_segment(base_->path_));
            }
          }
          state = State::path;
          --pointer_;
        }
        break;

      case State::file_host:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer_;
          // Under an override a drive letter gets no such treatment and is handed to the host
          // parser like other text.
          if (!has_override && is_windows_drive_letter(buffer)) {
            // The drive-letter quirk: buffer is kept and becomes the first path segment.
            state = State::path;
          } else if (buffer.empty()) {
            host_.clear();
            host_kind_ = HostKind::empty;
            if (has_override) return Outcome::ok;
            state = State::path_start;
          } else {
            if (!set_host(buffer, !special(), error)) return Outcome::failure;
            // The check follows parsing, so it compares the host in its serialized form.
            if (host_ == "localhost") {
              host_.clear();
              host_kind_ = HostKind::empty;
            }
            if (has_override) return Outcome::ok;
            buffer.clear();
            state = State::path_start;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::path_start:
        // Special URLs enter the path state even at the end of input, which appends an empty
        // segment and makes the path "/". A non-special URL with a host can keep an empty path.
        if (special()) {
          state = State::path;
          if (c != '/' && c != '\\') --pointer_;
        } else if (!has_override && c == '?') {
          query_ = std::string();
          state = State::query;
        } else if (!has_override && c == '#') {
          fragment_ = std::string();
          state = State::fragment;
        } else if (c != kEof) {
          state = State::path;
          if (c != '/') --pointer_;
        } else if (has_override && host_kind_ == HostKind::none) {
          // Without a host, an empty path would serialize to a bare "s:", which parses back as an
          // opaque path; the "/" prevents that.
          append_segment("");
        }
        break;

      case State::path:
        // What is left of the input bounds the path (before encoding); short ones stay in place.
        if (!has_override && path_.capacity() < path_.size() + static_cast<std::size_t>(size() - pointer_)) {
          path_.reserve(path_.size() + static_cast<std::size_t>(size() - pointer_));
        }
        if (c == kEof || c == '/' || (special() && c == '\\') || (!has_override && (c == '?' || c == '#'))) {
          const bool slash = c == '/' || (special() && c == '\\');
          // Dot segments are resolved as they end. When one is last, an empty segment keeps the
          // trailing slash: "/a/b/.." becomes "/a/", while "/a/b/../c" becomes "/a/c". The encoded
          // spellings count too, because "%2e" reaches the buffer unchanged.
          if (is_double_dot(buffer)) {
            shorten_path();
            if (!slash) append_segment("");
          } else if (is_single_dot(buffer) && !slash) {
            append_segment("");
          } else if (!is_single_dot(buffer)) {
            // Only the first segment of a file path is a drive, so "C|" becomes "C:" there and a
            // later "C|" keeps its bar.
            if (file_ && path_.empty() && is_windows_drive_letter(buffer)) buffer[1] = ':';
            // An empty buffer is appended as well, so repeated slashes survive: "/a//b" keeps its
            // empty segment.
            append_segment(buffer);
          }
          buffer.clear();
          if (c == '?') {
            query_ = std::string();
            state = State::query;
          }
          if (c == '#') {
            fragment_ = std::string();
            state = State::fragment;
          }
        } else {
          // The rest of the segment in one pass: runs of bytes that need neither encoding nor a
          // stop are copied at once.
          std::ptrdiff_t i = pointer_;
          while (i < size()) {
            std::ptrdiff_t run = i;
            unsigned char d = 0;
            for (; run < size(); ++run) {
              d = static_cast<unsigned char>(input_[static_cast<std::size_t>(run)]);
              // A backslash ends the run for every scheme, and the test after the copy decides
              // whether it also ends the segment. "?" and "#" stop the run through the path encode
              // set, which contains both.
              if (detail::in_encode_set(d, EncodeSet::path) || d == '/' || d == '\\') break;
            }
            buffer.append(input_.data() + i, static_cast<std::size_t>(run - i));
            i = run;
            if (i == size()) break;
            if (d == '/' || (special() && d == '\\') || (!has_override && (d == '?' || d == '#'))) break;
            append_encoded(buffer, d, EncodeSet::path);  // includes "?" and "#" under an override
            ++i;
          }
          // One before the stop, so that the next turn sees the delimiter or the end of input and
          // finishes the segment.
          pointer_ = i - 1;
        }
        break;

      case State::opaque_path:
        if (c == '?' || c == '#') {
          // Spaces that would end the opaque path once a query or fragment is removed are dropped.
          while (!path_.empty() && path_.back() == ' ') path_.pop_back();
        }
        if (c == '?') {
          query_ = std::string();
          state = State::query;
        } else if (c == '#') {
          fragment_ = std::string();
          state = State::fragment;
        } else if (c != kEof) {
          // The smallest encode set: spaces and most punctuation stay as written in an opaque
          // path.
          append_encoded(path_, static_cast<unsigned char>(c), EncodeSet::c0_control);
        }
        break;

      case State::query:
        if ((!has_override && c == '#') || c == kEof) {
          if (c == '#') {
            fragment_ = std::string();
            state = State::fragment;
          }
        } else {
          std::string& query = query_ ? *query_ : query_.emplace();
          // The special set also encodes the apostrophe, so the scheme affects how a query is
          // written.
          const EncodeSet set = special() ? EncodeSet::special_query : EncodeSet::query;
          std::ptrdiff_t end = size();
          if (!has_override) {
            // Under an override "#" is part of the value and goes through encoding instead of
            // starting a fragment.
            std::size_t hash = input_.find('#', static_cast<std::size_t>(pointer_));
            if (hash != std::string_view::npos) end = static_cast<std::ptrdiff_t>(hash);
          }
          append_encoded(query, span(pointer_, end), set);
          pointer_ = end - 1;
        }
        break;

      case State::fragment:
        if (c != kEof) {
          std::string& fragment = fragment_ ? *fragment_ : fragment_.emplace();
          // Nothing ends a fragment but the end of input, so a further "#" is ordinary text here.
          append_encoded(fragment, span(pointer_, size()), EncodeSet::fragment);
          pointer_ = size() - 1;
        }
        break;
    }
    // Tested after the switch, so the end of input has been handled by then. A state that stepped
    // back from it gets another turn, which is how "h" still passes through the path states.
    if (pointer_ >= size()) break;
  }
  return Outcome::ok;
}

}  // namespace detail

using detail::Machine;

std::expected<Url, ParseError> UrlParser::parse(std::string_view input, const Url* base, bool serialize) {
  std::string storage;
  input = clean_input(input, true, storage);
  std::expected<Url, ParseError> result(std::in_place);  // built in place: no move of the record
  Url& url = *result;
  Machine machine(input, url, base, std::nullopt, url.scheme_, url.username_, url.password_, url.host_,
                  url.host_kind_, url.port_, url.opaque_path_, url.path_, url.query_, url.fragment_);
  std::string error;
  if (machine.run(error) == Machine::Outcome::failure) {
    // Replacing the value destroys the Url that machine refers to, so the machine must not be used
    // after this.
    result = std::unexpected(ParseError{std::move(error)});
  } else if (serialize) {
    // When serialize is false the parts are set but href_ is not built here.
    url.serialize();
  }
  return result;
}

// Edits url in place with no base and drops the error text. False means failure, after which some
// fields may already be changed; an early return counts as success.
bool UrlParser::parse_with_override(std::string_view input, Url& url, State state_override) {
  std::string storage;
  input = clean_input(input, false, storage);
  Machine machine(input, url, nullptr, state_override, url.scheme_, url.username_, url.password_, url.host_,
                  url.host_kind_, url.port_, url.opaque_path_, url.path_, url.query_, url.fragment_);
  std::string error;
  return machine.run(error) != Machine::Outcome::failure;  // an early return leaves the URL as it was
}

}  // namespace weburl
