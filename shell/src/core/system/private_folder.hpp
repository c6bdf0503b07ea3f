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

// The same rules for a file that only the user may read (the program's log): what a file found on
// disk needs before it is written to. Anything but a regular file (a FIFO, a device, a folder, a
// socket, a link) is never opened for writing or waited on.
enum class PrivateFileKind { regular, other };
enum class PrivateFile {
  ok,           // the user's own regular file, closed to everyone else
  tighten,      // the user's own regular file, open to others: it is made 0600
  refuse,       // another user's: not written to
  not_regular,  // not a regular file: not written to
};

PrivateFile check_private_file(PrivateFileKind kind, unsigned owner, unsigned user, unsigned mode);

}  // namespace shell::detail
