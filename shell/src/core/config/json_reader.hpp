// core/config/: the configuration record's readers: the strict JSON reader, the record, the
// window records and version numbers.
//
// Strict reading of JSON configuration objects: duplicate keys are found while parsing, every
// object accepts only its own keys (camelCase, and kebab-case for multi-word keys), and every
// value must be of its kind. Errors name the object and the key.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/error.hpp"

namespace shell::detail {

using Json = nlohmann::ordered_json;  // keeps document order, so errors name keys as written

// Parses JSON text, rejecting any object that holds the same key twice.
Result<Json> parse_json_strict(std::string_view text);

// camelCase to kebab-case: "dragDropEnabled" -> "drag-drop-enabled".
std::string kebab_case(std::string_view camel);

template <class T>
struct Field {
  std::string_view name;                          // camelCase
  std::function<Result<>(T&, const Json&)> read;  // reads the value; the message names the key
  bool kebab = true;                              // also accepted in kebab-case
  std::string_view alias = {};                    // one more accepted spelling
};

// Reads `object` (which must be a JSON object) into `out` through `fields`.
template <class T>
Result<> read_object(const Json& object, std::string_view what, std::span<const Field<T>> fields, T& out) {
  if (!object.is_object()) return fail(std::string(what) + " must be a JSON object");
  std::vector<std::string> seen(fields.size());
  for (const auto& [key, value] : object.items()) {
    const Field<T>* field = nullptr;
    std::size_t index = 0;
    for (; index < fields.size(); ++index) {
      const Field<T>& f = fields[index];
      if (key == f.name || (f.kebab && key == kebab_case(f.name)) || (!f.alias.empty() && key == f.alias)) {
        field = &f;
        break;
      }
    }
    if (field == nullptr) return fail(std::string(what) + ": unknown key `" + key + "`");
    if (!seen[index].empty()) {
      return fail(std::string(what) + ": key `" + key + "` repeats `" + seen[index] + "`");
    }
    seen[index] = key;
    if (auto read = field->read(out, value); !read) {
      return fail(std::string(what) + ": `" + key + "` " + read.error().message);
    }
  }
  return {};
}

// Value readers: each fails with "must be ..." for the caller to prefix with the key.
Result<bool> as_bool(const Json& v);
Result<double> as_number(const Json& v);
Result<std::string> as_string(const Json& v);
Result<std::vector<std::string>> as_string_list(const Json& v);

// Field makers for the common kinds; optional members read JSON null as "not set".
template <class T>
Field<T> bool_field(std::string_view name, bool T::*member) {
  return {name, [member](T& out, const Json& v) -> Result<> {
            auto b = as_bool(v);
            if (!b) return std::unexpected(b.error());
            out.*member = *b;
            return {};
          }};
}
template <class T>
Field<T> number_field(std::string_view name, double T::*member) {
  return {name, [member](T& out, const Json& v) -> Result<> {
            auto n = as_number(v);
            if (!n) return std::unexpected(n.error());
            out.*member = *n;
            return {};
          }};
}
template <class T>
Field<T> string_field(std::string_view name, std::string T::*member) {
  return {name, [member](T& out, const Json& v) -> Result<> {
            auto s = as_string(v);
            if (!s) return std::unexpected(s.error());
            out.*member = std::move(*s);
            return {};
          }};
}
template <class T, class V>
Field<T> optional_field(std::string_view name, std::optional<V> T::*member, Result<V> (*reader)(const Json&)) {
  return {name, [member, reader](T& out, const Json& v) -> Result<> {
            if (v.is_null()) {
              (out.*member).reset();
              return {};
            }
            auto value = reader(v);
            if (!value) return std::unexpected(value.error());
            out.*member = std::move(*value);
            return {};
          }};
}

}  // namespace shell::detail
