// Reads a Web Platform Tests data file. The files hold lone UTF-16 surrogates as \u escapes;
// a browser turns those into U+FFFD before a URL sees them, and so does this reader.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace weburl::testing {

nlohmann::json read_wpt_file(const std::string& relative_path);

// The field as a string, or "" when it is missing or null.
std::string field(const nlohmann::json& object, const char* name);

}  // namespace weburl::testing
