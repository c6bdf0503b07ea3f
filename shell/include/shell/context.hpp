// shell/context.hpp: the application context, the one value an application hands to the shell.
//
// For: everything that is fixed when the program is built (configuration, access policy, package
// information, default window icon, global page scripts, embedded files). Built once, moved into
// the shell at run(), read-only from then on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/assets.hpp"
#include "shell/config.hpp"
#include "shell/semver.hpp"

namespace shell {

class AccessPolicy;

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;  // the package's own name in its build description
};

// A straight (not premultiplied) RGBA image.
struct Icon {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Context {
  Config config;
  // Decides which page may call which command. Without one, every page call is refused.
  std::shared_ptr<const AccessPolicy> access_policy;
  PackageInfo package_info;
  std::optional<Icon> default_window_icon;
  std::vector<std::string> global_scripts;  // injected into every page when the config asks for it
  EmbeddedFiles assets;
};

// Loads the default window icon from wherever the platform keeps the program's own icon (on
// Windows, the executable's icon group 32512 at the system's icon size).
Result<Icon> load_default_window_icon();

}  // namespace shell
