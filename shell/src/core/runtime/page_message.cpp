#include "core/runtime/page_message.hpp"

#include <nlohmann/json.hpp>

namespace shell::detail {
namespace {

// The members of a flat envelope as they were read; absent members stay empty.
struct Envelope {
  std::optional<std::string> cmd, key, payload, url;
  std::optional<std::int64_t> id;
};

class FlatReader {
 public:
  explicit FlatReader(std::string_view text) : text_(text) {}

  // A JSON object of string and integer members, nothing nested; nullopt when it is anything else.
  std::optional<Envelope> read() {
    Envelope out;
    skip_space();
    if (!take('{')) return std::nullopt;
    skip_space();
    if (take('}')) return finish(out);
    for (;;) {
      std::string name;
      if (!read_string(name)) return std::nullopt;
      skip_space();
      if (!take(':')) return std::nullopt;
      skip_space();
      if (name == "id") {
        if (out.id || !read_integer(out.id)) return std::nullopt;
      } else {
        std::optional<std::string>* slot = name == "cmd"       ? &out.cmd
                                           : name == "key"     ? &out.key
                                           : name == "payload" ? &out.payload
                                           : name == "url"     ? &out.url
                                                               : nullptr;
        if (slot == nullptr || slot->has_value()) return std::nullopt;  // unknown or repeated
        std::string value;
        if (!read_string(value)) return std::nullopt;
        *slot = std::move(value);
      }
      skip_space();
      if (take('}')) return finish(out);
      if (!take(',')) return std::nullopt;
      skip_space();
    }
  }

 private:
  std::optional<Envelope> finish(Envelope& out) {
    skip_space();
    if (at_ != text_.size()) return std::nullopt;
    return std::move(out);
  }
  void skip_space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool read_integer(std::optional<std::int64_t>& out) {
    const std::size_t start = at_;
    bool negative = take('-');
    std::int64_t value = 0;
    std::size_t digits = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      if (++digits > 15) return false;  // ids are safe integers of the page's number type
      value = value * 10 + (text_[at_++] - '0');
    }
    if (digits == 0 || (digits > 1 && text_[start + (negative ? 1 : 0)] == '0')) return false;
    out = negative ? -value : value;
    return true;
  }
  int hex4() {
    if (text_.size() - at_ < 4) return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= c - '0';
      else if (c >= 'a' && c <= 'f')
        value |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        value |= c - 'A' + 10;
      else
        return -1;
    }
    return value;
  }
  static void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  bool read_string(std::string& out) {
    if (!take('"')) return false;
    for (;;) {
      // Copy the plain run up to the next quote, backslash or control character at once.
      const std::size_t start = at_;
      while (at_ < text_.size() && text_[at_] != '"' && text_[at_] != '\\' &&
             static_cast<unsigned char>(text_[at_]) >= 0x20)
        ++at_;
      out.append(text_.substr(start, at_ - start));
      if (at_ == text_.size()) return false;
      const char c = text_[at_++];
      if (c == '"') return true;
      if (c != '\\') return false;  // a raw control character
      if (at_ == text_.size()) return false;
      const char e = text_[at_++];
      switch (e) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          int unit = hex4();
          if (unit < 0) return false;
          std::uint32_t cp = static_cast<std::uint32_t>(unit);
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate takes the low one that follows; alone, it reads as U+FFFD.
            if (text_.substr(at_, 2) == "\\u") {
              const std::size_t back = at_;
              at_ += 2;
              int low = hex4();
              if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
              } else {
                at_ = back;
                cp = 0xFFFD;
              }
            } else {
              cp = 0xFFFD;
            }
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
          }
          append_utf8(out, cp);
          break;
        }
        default:
          return false;
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

bool same_key(std::string_view given, std::string_view expected) {
  unsigned char difference = given.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    difference |= static_cast<unsigned char>(g ^ static_cast<unsigned char>(expected[i]));
  }
  return difference == 0 && !expected.empty();
}

std::optional<std::int64_t> read_call_id(std::string_view text) {
  auto envelope = FlatReader(text).read();
  return envelope ? envelope->id : std::nullopt;
}

bool json_depth_at_most(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

Intake read_page_message(std::string_view text, std::string_view call_key) {
  Intake intake;
  auto envelope = FlatReader(text).read();
  if (!envelope) return intake;  // not even a message of ours: dropped
  if (envelope->cmd) intake.message.command = *envelope->cmd;
  intake.message.id = envelope->id;
  // 1. The key, before anything else about the message is judged.
  if (!envelope->key || !same_key(*envelope->key, call_key)) return intake;
  // 2. The limits.
  intake.kind = Intake::Kind::reject;
  if (text.size() > kMaxMessageBytes) {
    intake.reason = "the call's arguments are too large";
    return intake;
  }
  if (!envelope->cmd) {
    intake.reason = "the call names no command";
    return intake;
  }
  if (envelope->payload) {
    if (!json_depth_at_most(*envelope->payload, kMaxPayloadDepth)) {
      intake.reason = "the call's arguments are too deeply nested";
      return intake;
    }
    // Depth is bounded now, so the library's parser may look at it.
    if (!nlohmann::json::accept(*envelope->payload)) {
      intake.reason = "the call's arguments are not valid JSON";
      return intake;
    }
    intake.message.payload = std::move(*envelope->payload);
  }
  intake.message.url = std::move(envelope->url);
  intake.kind = Intake::Kind::call;
  return intake;
}

std::string escape_for_log(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  constexpr std::size_t kMaxBytes = 64;
  std::string out;
  const std::size_t shown = std::min(name.size(), kMaxBytes);
  for (std::size_t i = 0; i < shown; ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c >= 0x7F || c == '\\') {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  if (name.size() > kMaxBytes) out += "...";
  return out;
}

}  // namespace shell::detail
