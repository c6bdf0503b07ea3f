// Fuzzes the intake of page messages: any text is read without crashing or recursing; a message
// without the key is always dropped; an admitted message carries arguments that are valid JSON and
// no deeper than the limit; log lines made from any command are short printable ASCII.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/runtime/page_message.hpp"

namespace {

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

}  // namespace

// g++ also traces comparisons of floating-point values (the JSON library's number parsing has
// some); libFuzzer has no hook for them, so they are not traced.
extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace shell::detail;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Intake intake = read_page_message(text, kKey);
  if (text.find(kKey) == std::string_view::npos) check(intake.kind == Intake::Kind::drop, "a call without the key");
  if (intake.kind == Intake::Kind::call) {
    check(json_depth_at_most(intake.message.payload, kMaxPayloadDepth), "arguments nested too deep");
    check(nlohmann::json::accept(intake.message.payload), "arguments that are not JSON");
    check(text.size() <= kMaxMessageBytes, "a message over the size limit");
  }
  if (intake.kind == Intake::Kind::reject) check(!intake.reason.empty(), "a refusal without a reason");
  (void)read_call_id(text);
  const std::string line = escape_for_log(intake.message.command.empty() ? text : intake.message.command);
  check(line.size() <= 64 * 4 + 3, "a log line that is not cut short");
  for (char c : line) check(c >= 0x20 && c < 0x7F, "a log line with a control or non-ASCII byte");
  return 0;
}
