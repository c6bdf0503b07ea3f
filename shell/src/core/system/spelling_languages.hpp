// The languages to check spelling in: those of the user's locale, as the system lists its names
// ("de_DE.UTF-8", "de_DE", "de", "C"), reduced to dictionary names ("de_DE", "de"), and English
// after them, so that a locale without an installed dictionary still gets checking. Pure text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell::detail {

std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names);

}  // namespace shell::detail
