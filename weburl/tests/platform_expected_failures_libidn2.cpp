// The Linux build: libidn2, and PCRE2 for URL-pattern regular expressions.
#include "platform_expected_failures.hpp"

namespace weburl::testing {

const std::map<std::string, std::string> kPlatformUrlExpectedFailures = {};
const std::map<std::string, std::string> kPlatformSetterExpectedFailures = {};
const std::map<std::string, std::string> kPlatformPatternExpectedFailures = {
    {R"wpt([{"pathname":"*{}**?"}] [{"pathname":"foobar"}])wpt",
     "PCRE2 lets an optional group's one iteration match empty text and reports \"\"; ECMAScript fails such an "
     "iteration and leaves the group undefined (null in the data)"},
};

}  // namespace weburl::testing
