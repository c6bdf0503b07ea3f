// Benchmarks of URL parsing and URL pattern matching. The corpus is the WPT inputs that parse
// without a base plus typical_urls.txt; `compare` runs the same inputs through Node.js.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "weburl/pattern.hpp"
#include "weburl/url.hpp"

// Counts heap allocations, to report allocations per parse.
static std::atomic<std::size_t> g_allocations{0};
// Replaces the allocator for the whole program, so allocations by the standard library and the
// benchmark library count too. The default array form calls this one.
void* operator new(std::size_t size) {
  // Relaxed order is enough, as only the total matters and no other data is published through it.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be mistaken for running out of memory.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Has to be free, to pair with the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::vector<std::string> typical_urls() {
  std::vector<std::string> out;
  std::ifstream in(BENCH_DIR "/typical_urls.txt");
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

std::vector<std::string> corpus() {
  std::vector<std::string> out = typical_urls();
  std::ifstream in(WPT_DIR "/url/resources/urltestdata.json");
  std::stringstream text;
  text << in.rdbuf();
  // Lone surrogates do not matter here: cases that hold them are skipped by the parse filter.
  auto data = nlohmann::json::parse(text.str(), nullptr, false);
  // Text that fails to parse gives a discarded value instead of an exception, so the corpus is
  // then just the typical URLs.
  if (data.is_array()) {
    for (const auto& test : data) {
      // The object check passes over the plain strings in the array; a missing base counts as
      // null.
      if (test.is_object() && test.value("base", nlohmann::json()).is_null() && !test.value("failure", false)) {
        out.push_back(test["input"].get<std::string>());
      }
    }
  }
  return out;
}

// Parses every URL of the list per iteration; reports time and allocations per URL.
void parse_all(benchmark::State& state, const std::vector<std::string>& urls) {
  // Read after the caller has built the list, so loading the corpus is not counted.
  std::size_t before = g_allocations.load();
  std::size_t parses = 0;
  for (auto _ : state) {
    for (const auto& url : urls) {
      auto parsed = weburl::parse(url);
      // Keeps the compiler from dropping a parse whose result is unused.
      benchmark::DoNotOptimize(parsed);
      ++parses;
    }
  }
  state.counters["urls"] = static_cast<double>(urls.size());
  // Rate and invert together give seconds per parse: 4,000,000 parses in one second yield 2.5e-7,
  // printed as 250n.
  state.counters["ns_per_url"] = benchmark::Counter(static_cast<double>(parses), benchmark::Counter::kIsRate |
                                                                                      benchmark::Counter::kInvert);
  state.counters["allocs_per_url"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(parses);
}

void BM_ParseCorpus(benchmark::State& state) { parse_all(state, corpus()); }
BENCHMARK(BM_ParseCorpus)->UseRealTime();

void BM_ParseTypical(benchmark::State& state) { parse_all(state, typical_urls()); }
BENCHMARK(BM_ParseTypical)->UseRealTime();

// Wildcards for path, query and fragment leave only the origin parts to decide a match.
weburl::UrlPattern service_pattern() {
  weburl::UrlPatternInit init = *weburl::parse_constructor_string("https://chat.velmoran.com");
  init.pathname = "*";
  init.search = "*";
  init.hash = "*";
  return *weburl::UrlPattern::create(init);
}

// Each iteration also parses the constructor string, not just the pattern creation.
void BM_CompileServiceOriginPattern(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(service_pattern());
}
BENCHMARK(BM_CompileServiceOriginPattern)->UseRealTime();

void BM_PatternTestMatching(benchmark::State& state) {
  const auto pattern = service_pattern();
  const std::string url = "https://chat.velmoran.com/channels/1029384756/5647382910?jump=1#m";
  for (auto _ : state) benchmark::DoNotOptimize(pattern.matches(url));
}
BENCHMARK(BM_PatternTestMatching)->UseRealTime();

// The URL differs from the matching one only in its host, so the two results can be compared
// directly.
void BM_PatternTestNotMatching(benchmark::State& state) {
  const auto pattern = service_pattern();
  const std::string url = "https://evil.example.com/channels/1029384756/5647382910?jump=1#m";
  for (auto _ : state) benchmark::DoNotOptimize(pattern.matches(url));
}
BENCHMARK(BM_PatternTestNotMatching)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
