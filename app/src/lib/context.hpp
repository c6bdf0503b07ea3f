// The application context, built from what was compiled in: configuration, access policy, package
// information, default window icon, global page scripts and embedded files.
#pragma once

#include "shell/context.hpp"

namespace velmoran {

// Throws when compiled-in data is broken (which the build rules out).
shell::Context generate_context();

}  // namespace velmoran
