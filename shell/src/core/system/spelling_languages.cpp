#include "core/system/spelling_languages.hpp"

#include <algorithm>

namespace shell::detail {
namespace {

constexpr std::string_view kFallback = "en_US";

// "ll" or "ll_CC" (two or three lowercase letters, then an underscore and two uppercase letters
// or three digits): what dictionaries are named after.
bool is_dictionary_name(std::string_view name) {
  const std::size_t underscore = name.find('_');
  const std::string_view language = name.substr(0, underscore);
  if (language.size() < 2 || language.size() > 3) return false;
  if (!std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
    return false;
  if (underscore == std::string_view::npos) return true;
  const std::string_view region = name.substr(underscore + 1);
  const bool letters = region.size() == 2 &&
                       std::all_of(region.begin(), region.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  const bool digits = region.size() == 3 &&
                      std::all_of(region.begin(), region.end(), [](char c) { return c >= '0' && c <= '9'; });
  return letters || digits;
}

}  // namespace

std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names) {
  std::vector<std::string> languages;
  bool english = false;
  for (std::string_view name : locale_names) {
    // A locale name's encoding and modifier say nothing of the language: "de_DE.UTF-8@euro".
    name = name.substr(0, name.find_first_of(".@"));
    if (!is_dictionary_name(name)) continue;
    if (std::find(languages.begin(), languages.end(), name) != languages.end()) continue;
    english = english || name.starts_with("en");
    languages.emplace_back(name);
  }
  if (!english) languages.emplace_back(kFallback);
  return languages;
}

}  // namespace shell::detail
