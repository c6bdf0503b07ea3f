/*
 * Draws a random hex key and runs a script that hands it to one script world of a view, by setter
 * or global.
 */
#include <cstdio>
#include <random>

#include "platform/gtk/wkg_view_key.hpp"

namespace shell::platform::gtk {

std::string draw_view_key() {
  std::random_device source;
  std::string key;
  for (int i = 0; i < 4; ++i) {
    char word[9];
    // Zero padding keeps each word at eight digits (7 gives 00000007), so the key has 32.
    std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(source()));
    key += word;
  }
  return key;
}

void give_view_key(WebKitWebView* view, const char* world, const char* setter, const char* global,
                   const std::string& key) {
  // The key is quoted unescaped, so it must contain no quote or backslash.
  const std::string code = std::string("(function (k) { if (typeof window.") + setter +
                           " === 'function') window." + setter + "(k); else window." + global + " = k; })('" +
                           key + "');";
  webkit_web_view_evaluate_javascript(view, code.c_str(), -1, world, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace shell::platform::gtk
