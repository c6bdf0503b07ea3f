// The fake desktop backend: windows that record every operation instead of showing anything, and
// an event loop on whatever thread runs it. For unit tests; no display needed. Tests can make any
// operation fail on purpose.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/backend.hpp"

namespace shell::fake {

// What the fake windows did, and which operations they are to fail. One per process.
class Recorder {
 public:
  static Recorder& get();

  void reset();
  // Entries read "<label>: <operation>", e.g. "main: minimize", "main: navigate https://x/".
  std::vector<std::string> operations();
  // Every later call of `operation` ("minimize", "is_maximized", "navigate", "create_window", "init",
  // ...) fails.
  void fail(const std::string& operation);
  // The specs of the windows created so far, in order.
  std::vector<platform::WindowSpec> created();

  bool should_fail(const std::string& operation);
  void record(std::string entry);
  void record_created(const platform::WindowSpec& spec);

 private:
  std::mutex mutex_;
  std::vector<std::string> operations_;
  std::set<std::string> failing_;
  std::vector<platform::WindowSpec> created_;
};

}  // namespace shell::fake
