// acl-query: asks the program's compiled access policy, through the shell's own admission
// function, whether page calls would be admitted. Reads lines
//   command<TAB>window label<TAB>web view label<TAB>origin
// where origin is "local" or the calling page's URL (every field taken exactly as it stands), and
// prints "admitted" or "refused<TAB>" + the rejection text for each. For debugging policies.
#include <iostream>
#include <mutex>
#include <string>

#include "core/runtime/admission.hpp"
#include "lib/context.hpp"

int main() {
  shell::Context context;
  try {
    context = velmoran::generate_context();
  } catch (const std::exception& error) {
    std::cerr << "acl-query: " << error.what() << "\n";
    return 1;
  }
  std::mutex lock;
  const std::vector<std::string> protocols = {std::string(shell::detail::kLocalProtocol)};
  std::string line;
  int line_number = 0;
  int status = 0;
  while (std::getline(std::cin, line)) {
    ++line_number;
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
      std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (fields.size() != 4) {
      std::cerr << "acl-query: line " << line_number << ": expected 4 tab-separated fields, got "
                << fields.size() << "\n";
      status = 1;
      continue;
    }
    // "local" stands for the shell's local origin.
    const std::string url =
        fields[3] == "local" ? "https://" + std::string(shell::detail::kLocalHost) + "/" : fields[3];
    auto result = shell::detail::admit(context.access_policy.get(), lock, fields[0], url, protocols, [&] {
      return shell::detail::CallerLabels{fields[1], fields[2], {}};
    });
    if (result) {
      std::cout << "admitted\n";
    } else {
      std::cout << "refused\t" << result.error().message << "\n";
    }
  }
  return status;
}
