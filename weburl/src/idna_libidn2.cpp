#include <idn2.h>

#include <cstdlib>
#include <memory>

#include "idna.hpp"

namespace weburl::detail {
namespace {

// The UTS #46 deviation characters (and U+1E9E, which maps to one of them).
bool has_deviation_character(std::string_view text) {
  for (std::string_view d : {"\xC3\x9F", "\xCF\x82", "\xE2\x80\x8C", "\xE2\x80\x8D", "\xE1\xBA\x9E"}) {
    if (text.find(d) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::expected<std::string, ParseError> uts46_to_ascii(std::string_view domain) {
  if (is_plain_ascii_domain(domain)) {
    std::string out(domain);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
  }
  std::string input(domain);
  char* output = nullptr;
  int rc = idn2_to_ascii_8z(input.c_str(), &output, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
  if (rc == IDN2_DISALLOWED && !has_deviation_character(input)) {
    // libidn2's nontransitional mode also applies IDNA2008's disallowed set, which rejects symbols
    // (U+2603 SNOWMAN) that UTS #46 accepts. Its transitional mode checks UTS #46 validity only,
    // and differs from nontransitional processing only on the deviation characters, which this
    // input does not hold: so its answer is the nontransitional one.
    rc = idn2_to_ascii_8z(input.c_str(), &output, IDN2_TRANSITIONAL | IDN2_NFC_INPUT);
  }
  std::unique_ptr<char, decltype(&std::free)> owned(output, &std::free);
  if (rc != IDN2_OK) {
    return std::unexpected(ParseError{std::string("domain is not valid IDNA: ") + idn2_strerror(rc)});
  }
  std::string out(output);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

}  // namespace weburl::detail
