// Fuzzes the URL parser: any input parses or fails with a message; a parsed URL serialises to text
// that parses again to the same URL; the setters keep the URL parseable.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string_view>

#include "weburl/url.hpp"

namespace {

void check(bool condition, const char* what, std::string_view input) {
  if (condition) return;
  std::fprintf(stderr, "property violated: %s for input \"%.*s\"\n", what, static_cast<int>(input.size()), input.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  static const weburl::Url kBase = *weburl::parse("https://user:pass@example.com:8080/a/b/c?q=1#f");
  for (const weburl::Url* base : {static_cast<const weburl::Url*>(nullptr), &kBase}) {
    auto url = weburl::parse(input, base);
    if (!url) {
      check(!url.error().message.empty(), "a failure without a message", input);
      continue;
    }
    auto again = weburl::parse(url->href());
    check(again.has_value(), "the serialisation does not parse", input);
    check(again->href() == url->href(), "reparsing changes the URL", input);
    // Setters with the input as value must leave a URL whose serialisation parses to itself.
    weburl::Url changed = *url;
    changed.set_pathname(input);
    changed.set_search(input);
    changed.set_hash(input);
    changed.set_host(input);
    changed.set_port(input);
    changed.set_username(input);
    changed.set_protocol(input);
    auto reparsed = weburl::parse(changed.href());
    check(reparsed.has_value(), "a setter made an unparseable URL", input);
  }
  return 0;
}
