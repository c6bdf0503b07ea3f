// Benchmarks of lookup_grants and of full admission (classification, lookup under the lock, the
// decision) for a granted and for a refused call, on a policy shaped like a real program's: the
// default sets of every group plus single window permissions, local and one remote origin.
#include <benchmark/benchmark.h>

#include "core/runtime/admission.hpp"

namespace {

const shell::AccessPolicy& policy() {
  static const shell::AccessPolicy p = [] {
    auto capability = shell::parse_capability(R"({"identifier": "main", "windows": ["main"], "local": true,
        "remote": {"urls": ["https://chat.example.com"]},
        "permissions": ["core:default", "core:window:allow-minimize", "core:window:allow-toggle-maximize",
                        "core:window:allow-close", "core:window:allow-start-dragging"]})");
    return *shell::AccessPolicy::resolve(shell::builtin_manifests(), {*capability});
  }();
  return p;
}

const std::string kPage = "https://chat.example.com/channels/1029384756/5647382910?jump=1#m";

void BM_LookupGrantsGranted(benchmark::State& state) {
  const shell::CallerOrigin origin = *weburl::parse(kPage);
  for (auto _ : state) benchmark::DoNotOptimize(policy().lookup_grants("plugin:window|minimize", "main", "main", origin));
}
BENCHMARK(BM_LookupGrantsGranted);

void BM_LookupGrantsRefused(benchmark::State& state) {
  const shell::CallerOrigin origin = *weburl::parse(kPage);
  for (auto _ : state) benchmark::DoNotOptimize(policy().lookup_grants("plugin:window|maximize", "main", "main", origin));
}
BENCHMARK(BM_LookupGrantsRefused);

void admission(benchmark::State& state, const char* command) {
  std::mutex lock;
  const std::vector<std::string> protocols = {"shell"};
  for (auto _ : state) {
    auto result = shell::detail::admit(&policy(), lock, command, kPage, protocols, [] {
      return shell::detail::CallerLabels{"main", "main", {}};
    });
    benchmark::DoNotOptimize(result);
  }
}
void BM_AdmissionGranted(benchmark::State& state) { admission(state, "plugin:window|minimize"); }
void BM_AdmissionRefused(benchmark::State& state) { admission(state, "plugin:window|maximize"); }
BENCHMARK(BM_AdmissionGranted);
BENCHMARK(BM_AdmissionRefused);

}  // namespace

BENCHMARK_MAIN();
