// When the program's own title bar shows, and the script that tells whether the page has its header.
#include <gtest/gtest.h>

#include "core/policy/title_bar_policy.hpp"

namespace shell::detail {
namespace {

// Plays short sequences of page and window events into a TitleBarState and checks only whether the
// bar shows at the end. The calls change one object, so their order within a row matters. Separate
// tests check the name of the maximize control and the text of the generated script that looks for
// the header.
TEST(TitleBar, ShowsForAnOwnDocumentWithoutTheHeaderOnceItHasLoaded) {
  enum Step { own, foreign, finished, waited, with_header, without_header, full, windowed };
  struct Case {
    const char* what;
    std::initializer_list<Step> steps;
    bool shown;
  };
  // A commit clears what the last document reported. After own, with_header, finished, own,
  // finished the bar shows, because the second document has reported nothing and a loaded page
  // without a report counts as having no header.
  const Case cases[] = {
      {"nothing loaded yet", {}, false},
      {"committed, still loading", {own}, false},
      {"loaded, no report (a blank page, or a script that never ran)", {own, finished}, true},
      {"loaded, reported without", {own, without_header, finished}, true},
      {"loaded with the header", {own, with_header, finished}, false},
      {"the header appears after the load", {own, finished, with_header}, false},
      {"the header goes away", {own, with_header, finished, without_header}, true},
      {"never finishes loading, no header", {own, waited}, true},
      {"never finishes loading, with the header", {own, with_header, waited}, false},
      {"a foreign document has the origin strip instead", {foreign, finished}, false},
      {"a new document starts over", {own, finished, own}, false},
      {"a header of the last document counts for nothing", {own, with_header, finished, own, finished}, true},
      {"full screen hides it", {own, finished, full}, false},
      {"and it comes back after", {own, finished, full, windowed}, true},
  };
  for (const Case& c : cases) {
    // A fresh state for each row, so that no document or full screen mode carries over; the row
    // without steps therefore checks the initial value.
    TitleBarState state;
    for (Step step : c.steps) {
      switch (step) {
        case own:
          state.committed(true);
          break;
        case foreign:
          state.committed(false);
          break;
        case finished:
          state.finished();
          break;
        case waited:
          // Lets the bar show without a finished load, but a header already reported still keeps
          // it hidden.
          state.waited();
          break;
        case with_header:
          state.header(true);
          break;
        case without_header:
          state.header(false);
          break;
        case full:
          state.fullscreen(true);
          break;
        case windowed:
          state.fullscreen(false);
          break;
      }
    }
    EXPECT_EQ(state.shown(), c.shown) << c.what;
  }
}

TEST(TitleBar, TheMaximizeControlSaysRestoreWhileMaximized) {
  EXPECT_EQ(maximize_control_name(false), "Maximize");
  EXPECT_EQ(maximize_control_name(true), "Restore");
}

TEST(TitleBar, ThePresenceScriptCarriesTheSelectorAsData) {
  const std::string script =
      header_presence_script(R"(header[role="banner"]"); alert(1); (")", "function (v) { send(v); }");
  // The quotes inside the selector must come out escaped, so that the text after its bracket,
  // alert(1) included, stays within the string literal instead of running as a statement.
  EXPECT_NE(script.find(R"(var selector = "header[role=\"banner\"]\"); alert(1); (\"";)"), std::string::npos)
      << script;
  // The second argument is pasted in as code, unquoted, so it has to be a JavaScript expression;
  // only the selector is handled as data.
  EXPECT_NE(script.find("var post = function (v) { send(v); };"), std::string::npos);
}

}  // namespace
}  // namespace shell::detail
