// shell/semver.hpp: semantic versions (https://semver.org) as package information carries them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/error.hpp"

namespace shell {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;    // pre-release part, without the "-"
  std::string build;  // build metadata, without the "+"
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

Result<SemVer> parse_semver(std::string_view text);
std::string to_string(const SemVer& version);

}  // namespace shell
