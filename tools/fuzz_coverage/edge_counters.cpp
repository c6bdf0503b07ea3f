// Edge coverage for libFuzzer from g++'s -fsanitize-coverage=trace-pc: g++ calls
// __sanitizer_cov_trace_pc at every basic block, a hook today's libFuzzer no longer serves (it
// takes inline 8-bit counters, which only clang emits). Here each call counts its caller's
// address, hashed into a table that libFuzzer reads as one module of 8-bit counters. This file
// itself is built without the instrumentation.
#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);

namespace {

constexpr std::size_t kCounters = std::size_t{1} << 16;
alignas(64) std::uint8_t g_counters[kCounters];

struct Registration {
  Registration() { __sanitizer_cov_8bit_counters_init(g_counters, g_counters + kCounters); }
} g_registration;

}  // namespace

extern "C" __attribute__((no_sanitize("address", "undefined"))) void __sanitizer_cov_trace_pc() {
  const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  ++g_counters[(pc ^ (pc >> 15)) & (kCounters - 1)];
}
