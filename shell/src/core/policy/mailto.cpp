#include "core/policy/mailto.hpp"

#include <array>
#include <cctype>

namespace shell::detail {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `text` with its %XX sequences decoded; a "%" that starts none stays as it is.
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Whether `text`, decoded, is a list of mail addresses that no mail program reads more into: the
// characters of addresses and the commas between them (an empty list is one too).
bool is_address_list(std::string_view text) {
  for (char c : percent_decoded(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || std::isalnum(byte) != 0) continue;  // letters of any script (an IDN)
    if (std::string_view(".-_+=@,!#$*/^`{|}~").find(c) == std::string_view::npos) return false;
  }
  return true;
}

std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<std::string> address_to_hand_on(std::string_view url) {
  if (lowercase(url.substr(0, 7)) != "mailto:") return std::string(url);
  std::string_view rest = url.substr(7);
  if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  const std::size_t question = rest.find('?');
  const std::string_view to = rest.substr(0, question);
  if (!is_address_list(to)) return std::nullopt;
  std::string_view query =
      question == std::string_view::npos ? std::string_view{} : rest.substr(question + 1);

  // The fields kept, in this order, each the first of its name.
  constexpr std::array<std::string_view, 4> kKept{"subject", "body", "cc", "bcc"};
  std::array<std::optional<std::string_view>, 4> values;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view field = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    const std::size_t eq = field.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string name = lowercase(percent_decoded(field.substr(0, eq)));
    const std::string_view value = field.substr(eq + 1);
    for (std::size_t i = 0; i < kKept.size(); ++i) {
      if (name != kKept[i] || values[i]) continue;
      if ((name == "cc" || name == "bcc") && !is_address_list(value)) break;
      values[i] = value;
    }
  }
  std::string out = "mailto:" + std::string(to);
  char separator = '?';
  for (std::size_t i = 0; i < kKept.size(); ++i) {
    if (!values[i]) continue;
    out += separator + std::string(kKept[i]) + "=" + std::string(*values[i]);
    separator = '&';
  }
  return out;
}

}  // namespace shell::detail
