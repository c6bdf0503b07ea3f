/*
 * Passes warnings to one process-wide sink, dropping them while none is set.
 */
#include "shell/log.hpp"

namespace shell::log {
namespace {
Sink g_sink = nullptr;
}

void set_sink(Sink sink) { g_sink = sink; }

void warn(std::string_view message) {
  if (g_sink != nullptr) g_sink(Level::warn, message);
}

}  // namespace shell::log
