// check_capabilities: resolves the grant declaration against the shell's command groups and the
// program's own, at build time, so that an unknown permission or a bad URL pattern fails the build.
//   check_capabilities <capability.json> [name to report it by]
#include <fstream>
#include <iostream>
#include <sstream>

#include "lib/app_manifest.hpp"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: check_capabilities <capability.json> [name to report it by]\n";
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
  auto policy = velmoran::resolve_policy(text.str());
  if (!policy) {
    std::cerr << shown << ": " << policy.error().message << "\n";
    return 1;
  }
  return 0;
}
