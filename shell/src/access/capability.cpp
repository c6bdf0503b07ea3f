/*
 * Reads one capability record from JSON text. The strict parser first turns the text into a value
 * with no repeated keys, then read_object walks that value through a table of field readers that
 * fill a CapabilityRecord. The record is returned only when each of these steps succeeds, so a
 * caller does not see a half-filled one.
 */
#include "core/config/json_reader.hpp"
#include "shell/access.hpp"

namespace shell {

Result<CapabilityRecord> parse_capability(std::string_view json_text) {
  using detail::Field;
  using detail::Json;
  auto json = detail::parse_json_strict(json_text);
  if (!json) return fail("capability: " + json.error().message);
  // Makes the field for a list-of-strings member. The member pointer is captured by value because
  // the Field is called after this helper has returned.
  auto list = [](std::string_view name, std::vector<std::string> CapabilityRecord::*member) {
    return Field<CapabilityRecord>{name, [member](CapabilityRecord& c, const Json& v) -> Result<> {
                                     auto items = detail::as_string_list(v);
                                     if (!items) return std::unexpected(items.error());
                                     c.*member = std::move(*items);
                                     return {};
                                   }};
  };
  // All seven names are single lower-case words, so their kebab-case spellings are the same.
  const std::array<Field<CapabilityRecord>, 7> fields{{
      detail::string_field<CapabilityRecord>("identifier", &CapabilityRecord::identifier),
      detail::string_field<CapabilityRecord>("description", &CapabilityRecord::description),
      list("windows", &CapabilityRecord::windows),
      list("webviews", &CapabilityRecord::webviews),
      detail::bool_field<CapabilityRecord>("local", &CapabilityRecord::local),
      {"remote",
       [](CapabilityRecord& c, const Json& v) -> Result<> {
         // Exactly one key, `urls`, is accepted: {"urls": []} gives an empty list, while {}, null
         // or an extra key is refused. The message omits the key because read_object puts
         // "capability: `remote`" in front.
         if (!v.is_object() || v.size() != 1 || !v.contains("urls")) return fail("must be {\"urls\": [...]}");
         auto urls = detail::as_string_list(v["urls"]);
         if (!urls) return std::unexpected(urls.error());
         c.remote_urls = std::move(*urls);
         return {};
       }},
      list("permissions", &CapabilityRecord::permissions),
  }};
  CapabilityRecord record;
  // The template argument is written out because the array converts to a span only when T is not
  // deduced from it.
  if (auto read = detail::read_object<CapabilityRecord>(*json, "capability", fields, record); !read) {
    return std::unexpected(read.error());
  }
  // read_object accepts a record with keys left out, so a required key has to be checked
  // afterwards.
  if (record.identifier.empty()) return fail("capability: `identifier` is required");
  return record;
}

}  // namespace shell
