// Builds for users: the start's timeline is not written.
#include "core/log/start_timeline.hpp"

namespace shell::detail {

void start_mark(const char*) {}

}  // namespace shell::detail
