// Fuzzes pattern creation from constructor strings (with and without a base URL, with and without
// ignoreCase): every input compiles or fails with a message, and a compiled pattern matches
// without failing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "weburl/pattern.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  for (bool with_base : {false, true}) {
    auto pattern = weburl::UrlPattern::create(
        input, with_base ? std::optional<std::string_view>("https://example.com/base/") : std::nullopt,
        weburl::UrlPatternOptions{with_base});
    if (!pattern) {
      if (pattern.error().message.empty()) std::abort();
      continue;
    }
    for (const char* url : {"https://example.com/base/x?y#z", "http://a:b@h:1/p", "data:text/plain,x"}) {
      if (!pattern->test(std::string(url))) std::abort();
      if (!pattern->exec(std::string(url))) std::abort();
    }
    (void)pattern->has_regexp_groups();
  }
  return 0;
}
