// Fuzzes matching: fixed patterns (including the access policy's kind) against arbitrary URL text,
// and against init objects built from it. test() and exec() must agree and never fail, and
// matches() (what the access policy asks) must agree with test() on URL text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "weburl/pattern.hpp"
#include "weburl/url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<weburl::UrlPattern> kPatterns = [] {
    std::vector<weburl::UrlPattern> out;
    for (const char* p : {"https://chat.velmoran.com/*", "https://*.example.com/:user/(\\d+)?*",
                          "http{s}?://:host/:path*", "*://*/*.png", "data\\:*"}) {
      out.push_back(*weburl::UrlPattern::create(std::string(p)));
    }
    return out;
  }();
  std::string input(reinterpret_cast<const char*>(data), size);
  weburl::UrlPatternInit init;
  init.pathname = input;
  init.hostname = input.substr(0, input.size() / 2);
  for (const auto& pattern : kPatterns) {
    for (const weburl::UrlPatternInput& in : {weburl::UrlPatternInput(input), weburl::UrlPatternInput(init)}) {
      auto tested = pattern.test(in);
      auto executed = pattern.exec(in);
      if (!tested || !executed) std::abort();
      if (*tested != executed->has_value()) std::abort();
    }
    auto tested = pattern.test(weburl::UrlPatternInput(input));
    if (pattern.matches(std::string_view(input)) != *tested) std::abort();
    if (auto url = weburl::parse(input); url && pattern.matches(*url) != *tested) std::abort();
  }
  return 0;
}
