/*
 * Finds the current, temporary and log folders by asking getcwd and the environment. The results
 * are only names: nothing here creates a folder or checks that one exists.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/directories.hpp"

namespace shell::platform {

Result<std::string> current_directory() {
  std::vector<char> buffer(4096);
  // ERANGE means the path did not fit, so the buffer doubles (4096, 8192 and so on) and the call
  // is repeated.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE)
      return fail(std::string("the current directory is not available: ") + std::strerror(errno));
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

Result<std::string> temporary_directory() {
  // The variables that name it, in the usual order, then /tmp.
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return std::string(value);
  }
  return std::string("/tmp");
}

Result<std::string> log_directory(std::string_view identifier) {
  // Only an absolute value counts; otherwise HOME=/home/u with identifier app gives
  // /home/u/.local/state/app.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    return std::string(state) + "/" + std::string(identifier);
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return fail("neither XDG_STATE_HOME nor HOME names a folder");
  return std::string(home) + "/.local/state/" + std::string(identifier);
}

}  // namespace shell::platform
