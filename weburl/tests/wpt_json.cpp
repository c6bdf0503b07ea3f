/*
 * Loads a test data file as text, repairs its surrogate escapes and only then parses it. The order
 * matters because the JSON parser rejects a lone surrogate escape. A file that cannot be opened
 * raises an exception, while a missing field reads as "".
 */
#include "wpt_json.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace weburl::testing {
namespace {

bool is_escape_at(const std::string& s, std::size_t i) {
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return false;
  // Count the backslashes before: an escaped backslash followed by "u" is not an escape.
  std::size_t backslashes = 0;
  for (std::size_t k = i; k > 0 && s[k - 1] == '\\'; --k) ++backslashes;
  return backslashes % 2 == 0;
}

unsigned hex4(const std::string& s, std::size_t i) { return std::stoul(s.substr(i + 2, 4), nullptr, 16); }

std::string replace_lone_surrogates(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_escape_at(text, i)) {
      unsigned unit = hex4(text, i);
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (is_escape_at(text, i + 6)) {
          unsigned next = hex4(text, i + 6);
          if (next >= 0xDC00 && next <= 0xDFFF) {
            // A valid pair is copied whole, 12 characters; adding 11 leaves the last step to the
            // loop's own increment.
            out.append(text, i, 12);
            i += 11;
            continue;
          }
        }
        // Only the high half is replaced; whatever follows it is examined afresh in the next
        // round.
        out += "\\uFFFD";
        i += 5;
        continue;
      }
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        out += "\\uFFFD";
        i += 5;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

nlohmann::json read_wpt_file(const std::string& relative_path) {
  std::ifstream in(std::string(WPT_DIR) + "/" + relative_path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open WPT data file " + relative_path);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(replace_lone_surrogates(text.str()));
}

std::string field(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

}  // namespace weburl::testing
