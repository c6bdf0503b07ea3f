/*
 * Parses JSON strictly and converts single values by kind. The parser's callback watches keys as
 * they are read, because afterwards a repeated key can no longer be told from a single one. The
 * as_ readers convert nothing between kinds, and their messages leave the key for read_object to
 * add.
 */
#include "core/config/json_reader.hpp"

#include <set>
#include <vector>

namespace shell::detail {

Result<Json> parse_json_strict(std::string_view text) {
  // One set of keys per open object; the parser callback sees keys in document order.
  std::vector<std::set<std::string>> open_objects;
  // Holds the first repeated key only; later ones do not replace it.
  std::string duplicate;
  auto callback = [&](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case Json::parse_event_t::key:
        // Only the innermost open object is checked, so {"a": {"a": 1}} passes and {"a": 1, "a":
        // 2} fails.
        if (!open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second &&
            duplicate.empty()) {
          duplicate = parsed.get<std::string>();
        }
        break;
      default:
        break;
    }
    // True keeps the value; false would drop it from the result.
    return true;
  };
  Json result = Json::parse(text, callback, /*allow_exceptions=*/false);
  // Broken syntax is reported ahead of a repeated key.
  if (result.is_discarded()) return fail("the text is not valid JSON");
  if (!duplicate.empty()) return fail("key `" + duplicate + "` appears twice in one object");
  return result;
}

std::string kebab_case(std::string_view camel) {
  std::string out;
  out.reserve(camel.size() + 4);
  for (char c : camel) {
    if (c >= 'A' && c <= 'Z') {
      out.push_back('-');
      // In ASCII a lower-case letter lies 32 above its capital: 'D' is 68, 'd' is 100.
      out.push_back(static_cast<char>(c + 32));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

Result<bool> as_bool(const Json& v) {
  if (!v.is_boolean()) return fail("must be true or false");
  return v.get<bool>();
}

// Whole numbers are accepted too: 800 becomes 800.0.
Result<double> as_number(const Json& v) {
  if (!v.is_number()) return fail("must be a number");
  return v.get<double>();
}

Result<std::string> as_string(const Json& v) {
  if (!v.is_string()) return fail("must be a string");
  return v.get<std::string>();
}

Result<std::vector<std::string>> as_string_list(const Json& v) {
  if (!v.is_array()) return fail("must be a list of strings");
  std::vector<std::string> out;
  for (const auto& item : v) {
    if (!item.is_string()) return fail("must be a list of strings");
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace shell::detail
