// The languages spelling is checked in, from the locale's names.
#include <gtest/gtest.h>

#include "core/system/spelling_languages.hpp"

namespace shell::detail {
namespace {

using Names = std::vector<std::string_view>;
using Languages = std::vector<std::string>;

TEST(SpellingLanguages, TheLocaleFirstThenEnglish) {
  const std::pair<Names, Languages> cases[] = {
      {{"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, {"de_DE", "de", "en_US"}},
      {{"en_GB.UTF-8", "en_GB", "en", "C"}, {"en_GB", "en"}},  // English already
      {{"C.UTF-8", "C"}, {"en_US"}},
      {{"POSIX"}, {"en_US"}},
      {{}, {"en_US"}},
      {{"sr_RS@latin", "sr_RS", "sr@latin", "sr"}, {"sr_RS", "sr", "en_US"}},
      {{"es_419.UTF-8", "es_419", "es"}, {"es_419", "es", "en_US"}},
      {{"fil_PH", "fil"}, {"fil_PH", "fil", "en_US"}},
      // Nothing that is not a dictionary's name: a path, a shell word, a stray case.
      {{"../../etc/passwd", "de;rm", "DE_de", "d", "de_DEU", ""}, {"en_US"}},
  };
  for (const auto& [names, want] : cases) {
    EXPECT_EQ(spelling_languages(names), want) << (names.empty() ? "(none)" : names.front());
  }
}

}  // namespace
}  // namespace shell::detail
