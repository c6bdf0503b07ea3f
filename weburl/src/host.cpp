#include "host.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "idna.hpp"
#include "percent_encode.hpp"

namespace weburl::detail {
namespace {

std::unexpected<ParseError> fail(std::string message) { return std::unexpected(ParseError{std::move(message)}); }

// https://url.spec.whatwg.org/#forbidden-host-code-point
bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00: case 0x09: case 0x0A: case 0x0D: case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// https://url.spec.whatwg.org/#forbidden-domain-code-point
bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// https://url.spec.whatwg.org/#ipv4-number-parser
// Returns nullopt on failure; values above 2^32 saturate (they fail later anyway).
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  // 1. If input is the empty string, then return failure.
  if (input.empty()) return std::nullopt;
  // 2-4. Radix from the prefix.
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // 5. If input is the empty string, then return (0, true).
  if (input.empty()) return 0;
  // 6-7. Every code point must be a radix-R digit; the value is the number they denote.
  std::uint64_t value = 0;
  for (char ch : input) {
    auto c = static_cast<unsigned char>(ch);
    int digit;
    if (radix == 16 && is_hex_digit(c)) {
      digit = hex_value(c);
    } else if (c >= '0' && c < '0' + (radix == 8 ? 8 : 10)) {
      digit = c - '0';
    } else {
      return std::nullopt;
    }
    value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
    if (value > (std::uint64_t{1} << 40)) value = std::uint64_t{1} << 40;  // saturate, stays invalid
  }
  return value;
}

std::vector<std::string_view> split_on_dots(std::string_view input) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = input.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(input.substr(start));
      return parts;
    }
    parts.push_back(input.substr(start, dot - start));
    start = dot + 1;
  }
}

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool ends_in_a_number(std::string_view input) {
  // 1. Let parts be the result of strictly splitting input on U+002E (.).
  std::string_view rest = input;
  // 2. If the last item in parts is the empty string: return false if it is the only item,
  //    otherwise remove it.
  if (!rest.empty() && rest.back() == '.') {
    rest.remove_suffix(1);
    if (rest.empty()) return false;
  }
  if (rest.empty()) return false;
  // A number ends in a decimal or hex digit, or in the "x" of a bare "0x": most names end otherwise.
  const char tail = rest.back();
  if (!((tail >= '0' && tail <= '9') || ((tail | 0x20) >= 'a' && (tail | 0x20) <= 'f') || (tail | 0x20) == 'x')) {
    return false;
  }
  // 3. Let last be the last item in parts.
  std::size_t dot = rest.rfind('.');
  std::string_view last = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
  // 4. If last is non-empty and contains only ASCII digits, then return true.
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  // 5. If parsing last as an IPv4 number does not return failure, then return true.
  return parse_ipv4_number(last).has_value();
}

// https://url.spec.whatwg.org/#concept-ipv4-parser
std::expected<std::uint32_t, ParseError> parse_ipv4(std::string_view input) {
  // 1. Let parts be the result of strictly splitting input on U+002E (.).
  auto parts = split_on_dots(input);
  // 2. If the last item in parts is the empty string, remove it (when it is not the only item).
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  // 3. If parts's size is greater than 4, then return failure.
  if (parts.size() > 4) return fail("IPv4 address has more than four parts");
  // 4-5. Parse every part as a number.
  std::array<std::uint64_t, 4> numbers{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto n = parse_ipv4_number(parts[i]);
    if (!n) return fail("IPv4 address part is not a number");
    numbers[i] = *n;
  }
  // 6-7. Every part but the last must be at most 255; the last must fit the remaining bytes.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (numbers[i] > 255) return fail("IPv4 address part out of range");
  }
  std::uint64_t last = numbers[parts.size() - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - parts.size())))) return fail("IPv4 address out of range");
  // 8-9. Combine.
  std::uint64_t ipv4 = last;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

// https://url.spec.whatwg.org/#concept-ipv4-serializer
std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((address >> (8 * i)) & 0xFF);
    if (i != 0) out.push_back('.');
  }
  return out;
}

// https://url.spec.whatwg.org/#concept-ipv6-parser
std::expected<std::array<std::uint16_t, 8>, ParseError> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  auto c = [&]() -> int { return pointer < input.size() ? static_cast<unsigned char>(input[pointer]) : -1; };
  auto at = [&](std::size_t i) -> int { return i < input.size() ? static_cast<unsigned char>(input[i]) : -1; };

  // 5. If c is U+003A (:), the input must start with "::".
  if (c() == ':') {
    if (at(pointer + 1) != ':') return fail("IPv6 address starts with a single colon");
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  // 6. While c is not the EOF code point:
  while (c() != -1) {
    // 6.1. If pieceIndex is 8, then return failure.
    if (piece_index == 8) return fail("IPv6 address has too many pieces");
    // 6.2. If c is U+003A (:): compress.
    if (c() == ':') {
      if (compress) return fail("IPv6 address has more than one ::");
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    // 6.3-6.4. Up to four hex digits.
    unsigned value = 0;
    int length = 0;
    while (length < 4 && c() != -1 && is_hex_digit(static_cast<unsigned char>(c()))) {
      value = value * 0x10 + static_cast<unsigned>(hex_value(static_cast<unsigned char>(c())));
      ++pointer;
      ++length;
    }
    // 6.5. If c is U+002E (.): an embedded IPv4 address.
    if (c() == '.') {
      if (length == 0) return fail("IPv4 part of IPv6 address is empty");
      pointer -= static_cast<std::size_t>(length);
      if (piece_index > 6) return fail("IPv4 part of IPv6 address comes too late");
      int numbers_seen = 0;
      while (c() != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (c() == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return fail("IPv4 part of IPv6 address is malformed");
          }
        }
        if (c() == -1 || c() < '0' || c() > '9') return fail("IPv4 part of IPv6 address lacks a digit");
        while (c() != -1 && c() >= '0' && c() <= '9') {
          int number = c() - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return fail("IPv4 part of IPv6 address has a leading zero");
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return fail("IPv4 part of IPv6 address out of range");
          ++pointer;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return fail("IPv4 part of IPv6 address is too short");
      break;
    }
    // 6.6. If c is U+003A (:), advance; it must not end the input.
    if (c() == ':') {
      ++pointer;
      if (c() == -1) return fail("IPv6 address ends with a colon");
    } else if (c() != -1) {
      // 6.7. Otherwise, if c is not the EOF code point, return failure.
      return fail("IPv6 address has an invalid code point");
    }
    // 6.8-6.9.
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  // 7. If compress is non-null, swap the pieces after it to the end.
  if (compress) {
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    // 8. Otherwise, if compress is null and pieceIndex is not 8, return failure.
    return fail("IPv6 address is too short");
  }
  return address;
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // 2. Find the first longest run of two or more zero pieces.
  std::optional<std::size_t> compress;
  std::size_t best = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j == i ? i + 1 : j;
  }
  std::string out = "[";
  bool ignore0 = false;
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      unsigned digit = (address[i] >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

// https://url.spec.whatwg.org/#concept-opaque-host-parser
std::expected<ParsedHost, ParseError> parse_opaque_host(std::string_view input) {
  // 1. If input contains a forbidden host code point, then return failure.
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) {
      return fail("opaque host contains a forbidden code point");
    }
  }
  // 4. Return the result of running UTF-8 percent-encode on input using the C0 control set.
  ParsedHost host{HostKind::opaque, {}};
  append_encoded(host.serialized, input, EncodeSet::c0_control);
  if (host.serialized.empty()) host.kind = HostKind::empty;
  return host;
}

}  // namespace

std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain) {
  // 1. Let result be the result of running UTS #46 ToASCII (CheckHyphens, UseSTD3ASCIIRules and
  //    VerifyDnsLength false; CheckBidi, CheckJoiners true; nontransitional). For an ASCII domain
  //    without a punycode label this is lower-casing.
  auto result = uts46_to_ascii(domain);
  // 2-3. Failure, or an empty result, is failure.
  if (!result) return std::unexpected(result.error());
  if (result->empty()) return fail("domain is empty after IDNA processing");
  // 4. Forbidden domain code points.
  for (char c : *result) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
      return fail("domain contains a forbidden code point");
    }
  }
  return result;
}

std::expected<ParsedHost, ParseError> parse_host(std::string_view input, bool is_opaque) {
  // 1. If input starts with U+005B ([), it must end with U+005D (]) and hold an IPv6 address.
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return fail("IPv6 address lacks its closing bracket");
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(address.error());
    return ParsedHost{HostKind::ipv6, serialize_ipv6(*address)};
  }
  // 2. If isOpaque is true, then return the result of opaque-host parsing input.
  if (is_opaque) return parse_opaque_host(input);
  // Fast path for the common case, an ASCII name without "%" or "xn--" labels: domain to ASCII
  // is lower-casing, then the same checks.
  if (!input.empty()) {
    std::string ascii;
    ascii.resize(input.size());
    bool plain = true;
    std::size_t label_start = 0;
    for (std::size_t i = 0; i < input.size() && plain; ++i) {
      const auto c = static_cast<unsigned char>(input[i]);
      plain = c < 0x80 && !is_forbidden_domain_code_point(c);
      ascii[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      if (c == '.') {
        label_start = i + 1;
      } else if (i == label_start + 3 && ascii[i] == '-' && ascii[i - 1] == '-' && ascii[i - 2] == 'n' &&
                 ascii[i - 3] == 'x') {
        plain = false;  // a punycode label: IDNA has to check it
      }
    }
    if (plain && !ends_in_a_number(ascii)) return ParsedHost{HostKind::domain, std::move(ascii)};
  }
  // 4. Let domain be the result of running UTF-8 decode without BOM on the percent-decoding of input.
  std::string decoded = percent_decode(input);
  std::string repaired;
  std::string_view domain = repair_utf8(decoded, repaired) ? std::string_view(repaired) : decoded;
  // 5-6. Let asciiDomain be the result of running domain to ASCII with domain and false.
  auto ascii_domain = domain_to_ascii(domain);
  if (!ascii_domain) return std::unexpected(ascii_domain.error());
  // 7. If asciiDomain ends in a number, then return the result of IPv4 parsing asciiDomain.
  if (ends_in_a_number(*ascii_domain)) {
    auto ipv4 = parse_ipv4(*ascii_domain);
    if (!ipv4) return std::unexpected(ipv4.error());
    return ParsedHost{HostKind::ipv4, serialize_ipv4(*ipv4)};
  }
  // 8. Return asciiDomain.
  return ParsedHost{HostKind::domain, std::move(*ascii_domain)};
}

}  // namespace weburl::detail
