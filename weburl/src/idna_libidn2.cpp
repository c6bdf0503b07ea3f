#include <idn2.h>

#include <algorithm>
#include <array>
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

namespace {

std::expected<std::string, ParseError> to_ascii_uncached(std::string_view domain);

// The last few answers of this thread: a program meets the same few hosts again and again, and
// IDNA processing costs microseconds.
struct IdnaCache {
  static constexpr std::size_t kSize = 8;
  std::array<std::pair<std::string, std::expected<std::string, ParseError>>, kSize> entries;
  std::size_t next = 0;
  std::size_t used = 0;
};

}  // namespace

std::expected<std::string, ParseError> uts46_to_ascii(std::string_view domain) {
  if (is_plain_ascii_domain(domain)) return to_ascii_uncached(domain);
  thread_local IdnaCache cache;
  for (std::size_t i = 0; i < cache.used; ++i) {
    if (cache.entries[i].first == domain) return cache.entries[i].second;
  }
  auto result = to_ascii_uncached(domain);
  cache.entries[cache.next] = {std::string(domain), result};
  cache.next = (cache.next + 1) % IdnaCache::kSize;
  cache.used = std::min(cache.used + 1, IdnaCache::kSize);
  return result;
}

namespace {

std::expected<std::string, ParseError> to_ascii_uncached(std::string_view domain) {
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

}  // namespace

}  // namespace weburl::detail
