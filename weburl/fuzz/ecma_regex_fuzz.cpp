// The backtracking regex engine: any pattern either compiles or is refused with a message; a
// compiled one matches any subject without crashing, and matching with and without groups agrees.
// Input: pattern, a NUL byte, subject.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ecma_regex.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t cut = input.find('\0');
  std::string_view pattern = input.substr(0, cut);
  std::string_view subject = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  for (bool ignore_case : {false, true}) {
    auto regex = weburl::detail::EcmaRegex::compile(pattern, ignore_case);
    if (!regex) {
      if (regex.error().empty()) std::abort();
      continue;
    }
    std::vector<std::optional<std::string_view>> groups;
    bool with = regex->match(subject, &groups);
    bool without = regex->match(subject, nullptr);
    if (with != without) std::abort();
    if (with && groups.size() != regex->group_count()) std::abort();
    for (const auto& group : groups) {
      // Every captured slice lies inside the subject.
      if (group && (group->data() < subject.data() ||
                    group->data() + group->size() > subject.data() + subject.size())) {
        std::abort();
      }
    }
  }
  return 0;
}
