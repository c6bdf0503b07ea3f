/*
 * Judges a folder or file from the owner and mode passed in, without reading the disk.
 */
#include "core/system/private_folder.hpp"

namespace shell::detail {

PrivateFolder check_private_folder(unsigned owner, unsigned user, unsigned mode) {
  if (owner != user) return PrivateFolder::refuse;
  // Any group or other bit counts: 0750 leaves 050 and is tightened, 0700 leaves 0.
  return (mode & 077U) != 0 ? PrivateFolder::tighten : PrivateFolder::ok;
}

PrivateFile check_private_file(PrivateFileKind kind, unsigned owner, unsigned user, unsigned mode) {
  // Kind is tested before ownership, so another user's FIFO gives not_regular, not refuse.
  if (kind != PrivateFileKind::regular) return PrivateFile::not_regular;
  if (owner != user) return PrivateFile::refuse;
  return (mode & 077U) != 0 ? PrivateFile::tighten : PrivateFile::ok;
}

std::string foreign_folder_message(const std::string& path) {
  return "the profile folder " + path + " belongs to another user; remove it or start as its owner";
}

}  // namespace shell::detail
