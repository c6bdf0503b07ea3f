// libidn2 and PCRE2 pass every case the shared lists do not name.
#include "platform_expected_failures.hpp"

namespace weburl::testing {

const std::map<std::string, std::string> kPlatformUrlExpectedFailures = {};
const std::map<std::string, std::string> kPlatformSetterExpectedFailures = {};
const std::map<std::string, std::string> kPlatformPatternExpectedFailures = {};

}  // namespace weburl::testing
