// WPT cases that fail only with one platform's engines (IDNA, regular expressions), each with its
// reason. One definition per platform, chosen by CMake.
#pragma once

#include <map>
#include <string>

namespace weburl::testing {

extern const std::map<std::string, std::string> kPlatformUrlExpectedFailures;
extern const std::map<std::string, std::string> kPlatformSetterExpectedFailures;
extern const std::map<std::string, std::string> kPlatformPatternExpectedFailures;

}  // namespace weburl::testing
