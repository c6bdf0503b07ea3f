// Builds for the end-to-end fixture and the benchmarks: the start's timeline is appended to the file
// SHELL_START_TIMELINE names, one "<phase>\t<monotonic microseconds>" line a phase, so that the
// benchmark can set each phase beside the times it sees itself (exec, the fixture's first request,
// the page's first frame).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

#include "core/log/start_timeline.hpp"

namespace shell::detail {
namespace {

struct Timeline {
  std::mutex mutex;
  std::FILE* file = nullptr;
  std::set<std::string> seen;

  Timeline() {
    const char* path = std::getenv("SHELL_START_TIMELINE");
    if (path != nullptr && *path != '\0') file = std::fopen(path, "a");
  }
};

Timeline& timeline() {
  static Timeline instance;
  return instance;
}

// The first phase: the program's code runs (the dynamic linker is done), before main().
[[gnu::constructor]] void mark_entered() {
  start_mark("entered");
}

}  // namespace

void start_mark(const char* phase) {
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
  Timeline& t = timeline();
  std::lock_guard lock(t.mutex);
  if (t.file == nullptr || !t.seen.insert(phase).second) return;
  std::fprintf(t.file, "%s\t%lld\n", phase, static_cast<long long>(now));
  std::fflush(t.file);
}

}  // namespace shell::detail
