#include "core/policy/notification_policy.hpp"

#include <cstdint>

#include "weburl/url.hpp"

namespace shell::detail {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The next code point of `text` from `at` (advanced past it); U+FFFD for a byte that does not
// begin a well-formed sequence (overlong forms and surrogates included), one byte consumed.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    ++at;
    return kReplacement;
  }
  if (at + length > text.size()) {
    ++at;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return kReplacement;
    }
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++at;
    return kReplacement;
  }
  at += length;
  return value;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Characters that change the order or the visibility of the text around them. The joiners
// (U+200C, U+200D) stay: scripts and emoji sequences need them.
bool reorders_or_hides(char32_t c) {
  return c == 0x061C || c == 0x200B || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB);
}

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

bool shows_notification_itself(const NavigationRules& rules, std::string_view sender_origin) {
  return is_home(rules, sender_origin);
}

std::string notification_text(std::string_view text, std::size_t max_chars, bool keep_line_breaks) {
  std::string out;
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = next_code_point(text, at);
    if (reorders_or_hides(c)) continue;
    if (c == '\r' && at < text.size() && text[at] == '\n') continue;  // one break for CR LF
    if (keep_line_breaks && (c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029)) {
      c = '\n';
    } else if (is_control(c)) {
      c = ' ';
    }
    if (count == max_chars) {
      // Cut: the last character kept gives way to the ellipsis.
      std::size_t last = out.size();
      while (last > 0 && (static_cast<unsigned char>(out[last - 1]) & 0xC0) == 0x80) --last;
      if (last > 0) --last;
      out.resize(last);
      append_utf8(out, 0x2026);
      return out;
    }
    append_utf8(out, c);
    ++count;
  }
  return out;
}

bool notification_icon_allowed(const NavigationRules& rules, std::string_view page_url,
                               std::string_view icon_url) {
  if (!is_home(rules, page_url)) return false;
  auto page = weburl::parse(page_url);
  auto icon = weburl::parse(icon_url);
  return page && icon && icon->origin() != "null" && icon->origin() == page->origin();
}

}  // namespace shell::detail
