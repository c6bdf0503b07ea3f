// Who counts as the shell's own local origin when a page calls.
#include <gtest/gtest.h>

#include "core/runtime/admission.hpp"

namespace shell::detail {
namespace {

TEST(Admission, OnlyTheExactLocalOriginsAreLocal) {
  const std::vector<std::string> protocols = {"shell"};
  struct Case {
    const char* url;
    bool local;
  };
  const Case cases[] = {
      {"shell://localhost/index.html", true},        // the origin the Linux backend serves
      {"https://shell.localhost/index.html", true},  // and the Windows backend
      {"shell://localhost:8080/", false},
      {"shell://evil.example/", false},
      {"shell://localhost.evil.example/", false},
      {"https://shell.localhost:8443/", false},
      {"http://shell.localhost/", false},
      {"https://evil.shell.localhost/", false},
      {"https://other.localhost/", false},
      {"https://localhost/", false},
      {"https://chat.example/", false},
      {"not a url", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::holds_alternative<LocalOrigin>(classify_caller(c.url, protocols)), c.local) << c.url;
  }
}

}  // namespace
}  // namespace shell::detail
