// The Windows build: the system's IDN API and our own ECMAScript regular-expression engine. Measured
// under Wine, whose IDN API processes the deviation characters transitionally; Windows itself may
// pass these.
#include "platform_expected_failures.hpp"

namespace weburl::testing {

namespace {
constexpr const char* kTransitional =
    "the system's IdnToAscii maps the deviation character \"ß\" to \"ss\" (transitional processing)";
}  // namespace

const std::map<std::string, std::string> kPlatformUrlExpectedFailures = {
    {"https://faß.ExAmPlE/", kTransitional},
};
const std::map<std::string, std::string> kPlatformSetterExpectedFailures = {
    {"host|https://x/|ß", kTransitional},
};
const std::map<std::string, std::string> kPlatformPatternExpectedFailures = {};

}  // namespace weburl::testing
