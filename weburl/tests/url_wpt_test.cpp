// Conformance with the Web Platform Tests' URL data, read in place. Each file runs as one test
// that prints "<file>: N passed, M failed"; cases we knowingly fail are listed with a reason.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

#include "weburl/url.hpp"
#include "platform_expected_failures.hpp"
#include "wpt_json.hpp"

namespace weburl {
namespace {

using testing::field;
using testing::kPlatformSetterExpectedFailures;
using testing::kPlatformUrlExpectedFailures;
using testing::read_wpt_file;

// Inputs of urltestdata.json that we fail on purpose, each with its reason.
const std::map<std::string, std::string> kUrlExpectedFailures = {
};

std::string describe(const Url& url) {
  return url.href() + " [protocol=" + url.protocol() + " username=" + url.username() +
         " password=" + url.password() + " host=" + url.host() + " hostname=" + url.hostname() +
         " port=" + url.port() + " pathname=" + url.pathname() + " search=" + url.search() +
         " hash=" + url.hash() + " origin=" + url.origin() + "]";
}

// Compares every component the case gives; returns the first difference, or "".
std::string compare(const Url& url, const nlohmann::json& expected) {
  const std::pair<const char*, std::string> got[] = {
      {"href", url.href()},         {"protocol", url.protocol()}, {"username", url.username()},
      {"password", url.password()}, {"host", url.host()},         {"hostname", url.hostname()},
      {"port", url.port()},         {"pathname", url.pathname()}, {"search", url.search()},
      {"hash", url.hash()},         {"origin", url.origin()},
  };
  for (const auto& [name, value] : got) {
    if (!expected.contains(name)) continue;
    if (field(expected, name) != value) {
      return std::string(name) + ": expected \"" + field(expected, name) + "\", got \"" + value + "\"";
    }
  }
  return {};
}

TEST(UrlWpt, UrlTestData) {
  auto cases = read_wpt_file("url/resources/urltestdata.json");
  int passed = 0, failed = 0, expected_failures = 0;
  for (const auto& test : cases) {
    if (!test.is_object()) continue;  // comment strings
    const std::string input = field(test, "input");
    std::string problem;
    std::optional<Url> base;
    if (test.contains("base") && test["base"].is_string()) {
      auto parsed_base = parse(test["base"].get<std::string>());
      if (!parsed_base) {
        problem = "base does not parse: " + parsed_base.error().message;
      } else {
        base = *parsed_base;
      }
    }
    if (problem.empty()) {
      auto url = parse(input, base ? &*base : nullptr);
      const bool should_fail = test.value("failure", false);
      if (should_fail) {
        if (url) problem = "expected failure, got " + describe(*url);
      } else if (!url) {
        problem = "expected success, got failure: " + url.error().message;
      } else {
        problem = compare(*url, test);
      }
    }
    if (problem.empty()) {
      ++passed;
      continue;
    }
    if (kUrlExpectedFailures.contains(input) || kPlatformUrlExpectedFailures.contains(input)) {
      ++expected_failures;
      ++failed;
      continue;
    }
    ++failed;
    ADD_FAILURE() << "input \"" << input << "\" base \"" << field(test, "base") << "\": " << problem;
  }
  std::cout << "urltestdata.json: " << passed << " passed, " << failed << " failed (" << expected_failures
            << " of them on the expected-failure list)\n";
  EXPECT_EQ(expected_failures, static_cast<int>(kUrlExpectedFailures.size() + kPlatformUrlExpectedFailures.size()))
      << "an expected failure now passes or is gone: update the list";
}

// Setters we knowingly disagree with, keyed "setter|href|new_value", each with its reason.
// Our copy of setters_tests.json comes from another WPT revision than urltestdata.json, and the
// two disagree on spaces that end an opaque path right before a query or fragment: urltestdata.json
// has the parser drop them ("non-special:opaque  ?hi" is "non-special:opaque?hi"), these four cases
// expect them kept and the last one encoded as %20. We follow urltestdata.json.
const std::map<std::string, std::string> kSetterExpectedFailures = {
    {"search|data:space ?query|", "spaces before ? are dropped by the parser (see above)"},
    {"search|sc:space ?query|", "spaces before ? are dropped by the parser (see above)"},
    {"search|data:space  ?query#fragment|", "spaces before ? are dropped by the parser (see above)"},
    {"search|sc:space  ?query#fragment|", "spaces before ? are dropped by the parser (see above)"},
};

TEST(UrlWpt, SettersTests) {
  auto data = read_wpt_file("url/resources/setters_tests.json");
  int passed = 0, failed = 0, expected_failures = 0;
  for (const auto& [setter, cases] : data.items()) {
    if (setter == "comment") continue;
    for (const auto& test : cases) {
      const std::string href = field(test, "href");
      const std::string value = field(test, "new_value");
      auto url = parse(href);
      std::string problem;
      if (!url) {
        problem = "href does not parse";
      } else {
        if (setter == "protocol") url->set_protocol(value);
        else if (setter == "username") url->set_username(value);
        else if (setter == "password") url->set_password(value);
        else if (setter == "host") url->set_host(value);
        else if (setter == "hostname") url->set_hostname(value);
        else if (setter == "port") url->set_port(value);
        else if (setter == "pathname") url->set_pathname(value);
        else if (setter == "search") url->set_search(value);
        else if (setter == "hash") url->set_hash(value);
        else if (setter == "href") (void)url->set_href(value);
        problem = compare(*url, test["expected"]);
      }
      if (problem.empty()) {
        ++passed;
        continue;
      }
      ++failed;
      if (const std::string key = setter + "|" + href + "|" + value;
          kSetterExpectedFailures.contains(key) || kPlatformSetterExpectedFailures.contains(key)) {
        ++expected_failures;
        continue;
      }
      ADD_FAILURE() << setter << " on \"" << href << "\" with \"" << value << "\": " << problem;
    }
  }
  std::cout << "setters_tests.json: " << passed << " passed, " << failed << " failed (" << expected_failures
            << " of them on the expected-failure list)\n";
  EXPECT_EQ(expected_failures,
            static_cast<int>(kSetterExpectedFailures.size() + kPlatformSetterExpectedFailures.size()))
      << "an expected failure now passes or is gone: update the list";
}

}  // namespace
}  // namespace weburl
