// Conformance with the Web Platform Tests' URL Pattern data, read in place; the rules for missing
// expectations follow the WPT harness (see the data's README). Prints
// "urlpatterntestdata.json: N passed, M failed"; knowing failures are listed with their reasons.
#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <map>

#include "weburl/pattern.hpp"
#include "weburl/url.hpp"
#include "platform_expected_failures.hpp"
#include "wpt_json.hpp"

namespace weburl {
namespace {

using Json = nlohmann::json;
using testing::read_wpt_file;

// The position in this array is the component index used throughout the file. pattern_component,
// result_component and the from_base array in run_case rely on the same order, and run_case
// singles out 1 and 2 as username and password, so a reordering has to be made in all of them.
constexpr std::array<const char*, 8> kComponents = {"protocol", "username", "password", "hostname",
                                                    "port",     "pathname", "search",   "hash"};

// Cases (by the pattern's JSON text and inputs) that we fail on purpose, each with its reason.
const std::map<std::string, std::string> kExpectedFailures = {};

// Copies the JSON members into the matching optional fields, so an absent member stays unset while
// "" is set but empty. On failure it fills problem and returns nullopt; run_case hands that text
// back as the result of the case.
std::optional<UrlPatternInit> to_init(const Json& object, std::string& problem) {
  UrlPatternInit init;
  for (const auto& [key, value] : object.items()) {
    if (!value.is_string()) {
      // A dictionary ignores members it does not have ({"ignoreCase": true} as the first argument).
      if (key == "ignoreCase") continue;
      problem = "non-string init member " + key;
      return std::nullopt;
    }
    std::string v = value.get<std::string>();
    if (key == "protocol") init.protocol = v;
    else if (key == "username") init.username = v;
    else if (key == "password") init.password = v;
    else if (key == "hostname") init.hostname = v;
    else if (key == "port") init.port = v;
    else if (key == "pathname") init.pathname = v;
    else if (key == "search") init.search = v;
    else if (key == "hash") init.hash = v;
    else if (key == "baseURL") init.base_url = v;
    else if (key != "ignoreCase") {
      // An unknown name fails the case instead of being dropped, so new kinds of test data cannot
      // pass without being looked at.
      problem = "unknown init member " + key;
      return std::nullopt;
    }
  }
  return init;
}

// The index follows kComponents. The default branch takes 7 and anything above it, so callers must
// keep i below 8.
const std::string& pattern_component(const UrlPattern& p, std::size_t i) {
  switch (i) {
    case 0: return p.protocol();
    case 1: return p.username();
    case 2: return p.password();
    case 3: return p.hostname();
    case 4: return p.port();
    case 5: return p.pathname();
    case 6: return p.search();
    default: return p.hash();
  }
}

const ComponentResult& result_component(const UrlPatternResult& r, std::size_t i) {
  switch (i) {
    case 0: return r.protocol;
    case 1: return r.username;
    case 2: return r.password;
    case 3: return r.hostname;
    case 4: return r.port;
    case 5: return r.pathname;
    case 6: return r.search;
    default: return r.hash;
  }
}

// Turns an input echoed by exec back into the JSON form of the test data, so that run_case can
// compare the two directly.
Json input_to_json(const UrlPatternInput& input) {
  if (const auto* s = std::get_if<std::string>(&input)) return *s;
  const auto& init = std::get<UrlPatternInit>(input);
  Json j = Json::object();
  const std::array<std::pair<const char*, const std::optional<std::string>*>, 9> members = {{
      {"protocol", &init.protocol}, {"username", &init.username}, {"password", &init.password},
      {"hostname", &init.hostname}, {"port", &init.port},         {"pathname", &init.pathname},
      {"search", &init.search},     {"hash", &init.hash},         {"baseURL", &init.base_url},
  }};
  for (const auto& [name, value] : members) {
    // The outer pointer is never null; the test is on the optional behind it. Unset members are
    // left out, because an added key would make the echo differ from the data.
    if (*value) j[name] = **value;
  }
  return j;
}

bool in_list(const Json& list, const char* name) {
  if (!list.is_array()) return false;
  for (const auto& item : list) {
    if (item == name) return true;
  }
  return false;
}

// Runs one case; returns "" when it passes, or what went wrong.
std::string run_case(const Json& test) {
  const Json& args = test["pattern"];
  const bool expect_error = test.contains("expected_obj") && test["expected_obj"] == "error";
  std::string problem;

  // Constructor arguments: (input[, baseURL][, options]) or (input, options).
  UrlPatternInput input = UrlPatternInit{};
  // With an empty argument list the input stays an empty init, and neither a base URL nor options
  // are given.
  std::optional<std::string> base_url;
  UrlPatternOptions options;
  bool invalid_arguments = false;
  if (!args.empty()) {
    if (args[0].is_string()) {
      input = args[0].get<std::string>();
    } else {
      auto init = to_init(args[0], problem);
      if (!init) return problem;
      input = *init;
    }
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i].is_string()) {
      // A string is valid only as the second argument. For (input, options, baseURL) the string
      // sits at index 2, so the call counts as invalid.
      if (i != 1) invalid_arguments = true;
      base_url = args[i].get<std::string>();
    } else if (args[i].is_object()) {
      if (i != args.size() - 1) invalid_arguments = true;  // options must come last
      options.ignore_case = args[i].value("ignoreCase", false);
    }
  }
  // The typed create call cannot express misplaced arguments, so they become an error value here.
  // The check for an expected construction error then treats them like an error from create.
  auto pattern = invalid_arguments ? std::expected<UrlPattern, PatternError>(std::unexpected(PatternError{"arguments"}))
                                   : UrlPattern::create(input, base_url, options);
  if (expect_error) return pattern ? "expected a construction error" : "";
  if (!pattern) return "construction failed: " + pattern.error().message;

  // Expected pattern strings, with the harness's defaults.
  if (test.contains("expected_obj") && test["expected_obj"].is_object()) {
    const Json& expected = test["expected_obj"];
    // May also be a plain string when the pattern was given as one, which is why each later lookup
    // checks is_object first.
    const Json init_json = args.empty() ? Json::object() : args[0];
    std::optional<Url> base;
    // A baseURL inside the init takes precedence over a second string argument. If the base does
    // not parse, it stays empty and the components fall through to "*".
    if (init_json.is_object() && init_json.contains("baseURL")) {
      if (auto b = parse(init_json["baseURL"].get<std::string>())) base = *b;
    } else if (args.size() > 1 && args[1].is_string()) {
      if (auto b = parse(args[1].get<std::string>())) base = *b;
    }
    bool earlier_set = false;
    for (std::size_t i = 0; i < kComponents.size(); ++i) {
      const char* name = kComponents[i];
      std::string want;
      if (expected.contains(name)) {
        want = expected[name].get<std::string>();
      } else if (in_list(test.value("exactly_empty_components", Json::array()), name)) {
        want = "";
      } else if (init_json.is_object() && init_json.contains(name)) {
        want = init_json[name].get<std::string>();
      } else if (earlier_set) {
        want = "*";
      } else if (base && i != 1 && i != 2) {
        // Slots 1 and 2 are placeholders that keep the indexes aligned; the condition above never
        // lets them be read.
        const std::array<std::string, 8> from_base = {base->scheme(),   "", "", base->hostname(), base->port(),
                                                      base->pathname(), base->query().value_or(""),
                                                      base->fragment().value_or("")};
        want = from_base[i];
      } else {
        want = "*";
      }
      if (init_json.is_object() && init_json.contains(name) && i != 1 && i != 2) earlier_set = true;
      if (pattern_component(*pattern, i) != want) {
        return std::string("pattern ") + name + ": expected \"" + want + "\", got \"" +
               pattern_component(*pattern, i) + "\"";
      }
    }
  }

  // A missing expected_match ends the case after the pattern check, whereas a null one means that
  // the input must not match.
  if (!test.contains("expected_match")) return "";
  // Match inputs.
  const Json inputs = test.value("inputs", Json::array());
  UrlPatternInput match_input = UrlPatternInit{};
  std::optional<std::string> match_base;
  if (!inputs.empty()) {
    if (inputs[0].is_string()) {
      match_input = inputs[0].get<std::string>();
    } else {
      auto init = to_init(inputs[0], problem);
      if (!init) return problem;
      match_input = *init;
    }
    if (inputs.size() > 1) match_base = inputs[1].get<std::string>();
  }
  // Both calls get the same input, and the checks below hold them to the same outcome: error, no
  // match or match.
  auto tested = pattern->test(match_input, match_base);
  auto executed = pattern->exec(match_input, match_base);
  const Json& expected = test["expected_match"];
  if (expected == "error") {
    if (tested || executed) return "expected a matching error";
    return "";
  }
  if (!tested || !executed) return "matching failed: " + executed.error().message;
  if (expected.is_null()) {
    if (*tested || *executed) return "expected no match";
    return "";
  }
  if (!*tested || !*executed) return "expected a match";
  const UrlPatternResult& result = **executed;
  Json echo = Json::array();
  for (const auto& in : result.inputs) echo.push_back(input_to_json(in));
  // The data lists inputs under expected_match only where the echo differs from what was passed
  // in; otherwise the case's own inputs are expected.
  if (echo != expected.value("inputs", inputs)) return "inputs echo: expected " + expected.value("inputs", inputs).dump() + ", got " + echo.dump();
  for (std::size_t i = 0; i < kComponents.size(); ++i) {
    const char* name = kComponents[i];
    Json want;
    if (expected.contains(name)) {
      want = expected[name];
    } else if (in_list(test.value("exactly_empty_components", Json::array()), name)) {
      want = Json{{"input", ""}, {"groups", Json::object()}};
    } else {
      // A component the data leaves out is expected to be a "*" wildcard that matched empty text,
      // hence group "0" holding "". An exactly empty component has no wildcard and so no groups.
      want = Json{{"input", ""}, {"groups", Json{{"0", ""}}}};
    }
    const ComponentResult& got = result_component(result, i);
    Json got_json{{"input", got.input}, {"groups", Json::object()}};
    // A group that took no part in the match becomes null, which the comparison keeps apart from a
    // group that matched "".
    for (const auto& [group, value] : got.groups) got_json["groups"][group] = value ? Json(*value) : Json(nullptr);
    if (got_json != want) return std::string("match ") + name + ": expected " + want.dump() + ", got " + got_json.dump();
  }
  return "";
}

TEST(PatternWpt, UrlPatternTestData) {
  auto cases = read_wpt_file("urlpattern/resources/urlpatterntestdata.json");
  int passed = 0, failed = 0, expected_failures = 0;
  for (const auto& test : cases) {
    // The keys in the expected-failure lists must equal this text exactly: both JSON values in
    // compact form with one space between them, and [] when the case has no inputs.
    const std::string key = test["pattern"].dump() + " " + test.value("inputs", Json::array()).dump();
    std::string problem = run_case(test);
    if (problem.empty()) {
      ++passed;
      continue;
    }
    // Counts listed failures too, so the printed failed total includes the expected ones.
    ++failed;
    if (kExpectedFailures.contains(key) || testing::kPlatformPatternExpectedFailures.contains(key)) {
      ++expected_failures;
      continue;
    }
    ADD_FAILURE() << key << ": " << problem;
  }
  std::cout << "urlpatterntestdata.json: " << passed << " passed, " << failed << " failed (" << expected_failures
            << " of them on the expected-failure list)\n";
  // Catches stale entries: a listed case that passes or disappears leaves the count below the
  // combined size of the lists. A key present in both lists, or shared by two failing cases, would
  // also upset the equality.
  EXPECT_EQ(expected_failures,
            static_cast<int>(kExpectedFailures.size() + testing::kPlatformPatternExpectedFailures.size()))
      << "an expected failure now passes or is gone: update the list";
}

}  // namespace
}  // namespace weburl
