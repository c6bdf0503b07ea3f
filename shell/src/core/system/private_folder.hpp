// core/system/: decisions about the user's machine: the private profile folder, the search for
// the web view runtime, where the first window opens, the spelling languages.
//
// A folder that holds the user's secrets (the web profile: cookies, storage): it must be the user's
// own and closed to everyone else. The decision on what a folder found on disk needs.
#pragma once

#include <string>

namespace shell::detail {

enum class PrivateFolder {
  ok,       // the user's own, and no one else may enter it
  tighten,  // the user's own, but open to others: it is made 0700
  refuse,   // another user's: not used at all
};

PrivateFolder check_private_folder(unsigned owner, unsigned user, unsigned mode);

// The one line a refusal is told with.
std::string foreign_folder_message(const std::string& path);

}  // namespace shell::detail
