// check_config: validates a configuration file with the shell's own strict reader, so that a
// bad key fails the build instead of the user's start.
//
//   check_config <app.json> [name to report it by]
#include <fstream>
#include <iostream>
#include <sstream>

#include "shell/config.hpp"
#include "shell/semver.hpp"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: check_config <app.json> [name to report it by]\n";
    return 2;
  }
  const char* shown = argc == 3 ? argv[2] : argv[1];
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << shown << ": cannot read the file\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto config = shell::parse_config(text.str());
  if (!config) {
    std::cerr << shown << ": " << config.error().message << "\n";
    return 1;
  }
  const auto unsupported = shell::unsupported_settings(*config);
  for (const std::string& message : unsupported) std::cerr << shown << ": " << message << "\n";
  if (!unsupported.empty()) return 1;
  if (config->identity.version) {
    if (auto version = shell::parse_semver(*config->identity.version); !version) {
      std::cerr << shown << ": " << version.error().message << "\n";
      return 1;
    }
  }
  return 0;
}
