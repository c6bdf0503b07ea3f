// Files that come into a window from outside its pages: dropped from another program or pasted from
// the clipboard. Which document may receive them, which files go in and why the others stay out,
// what the user is told of those, and how a pasted image is named. The backend reads the files and
// hands them to the page; not for: reading files, drags that start inside the page (the engine's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/policy/navigation_policy.hpp"

namespace shell::detail {

// Each file at most this large; all of one drop or paste together at most this large and this many.
inline constexpr std::uint64_t kMaxIncomingFileBytes = std::uint64_t{100} << 20;
inline constexpr std::uint64_t kMaxIncomingTotalBytes = std::uint64_t{256} << 20;
inline constexpr std::size_t kMaxIncomingFiles = 64;

// Only a top document of the home origin receives files: never a page of another origin the window
// shows, nor the program's own pages.
bool may_receive_files(const NavigationRules& rules, std::string_view top_document_url);

// What a dropped or pasted name is on disk, as the backend found it (following a link to what it
// names): a regular file, a folder, anything else (a device, a pipe, a socket), or nothing it can
// read (gone, no permission, not on this machine).
enum class FileKind { regular, directory, other, unreadable };

struct IncomingFile {
  std::string name;  // its last path component, as the page will see it
  FileKind kind = FileKind::unreadable;
  std::uint64_t size = 0;
};

enum class FileRefusal { directory, not_a_file, unreadable, too_large, too_much };

struct IncomingFiles {
  std::vector<std::size_t> accepted;                         // indexes into the given files, in order
  std::vector<std::pair<std::size_t, FileRefusal>> refused;  // the others, in order, with the reason
};

// Regular files within the per-file limit go in, in the order given, until the count or the total
// would pass its limit; every later one stays out as `too_much`.
IncomingFiles decide_incoming_files(std::span<const IncomingFile> files);

// What the user is told when files stay out: a notification's summary and body (one line per file).
struct FileNotice {
  std::string summary;
  std::string body;
};
std::optional<FileNotice> refusal_notice(std::span<const IncomingFile> files,
                                         std::span<const std::pair<std::size_t, FileRefusal>> refused);

// Of the types a clipboard offers, the image type a paste takes (its bytes as they are, not
// converted): the first of PNG, JPEG, GIF, WebP that is offered. Empty when none is, and when plain
// text is offered beside it (copied cells of a spreadsheet come with a picture of themselves: the
// text is what the user means, and the engine pastes it).
std::string pasted_image_type(std::span<const std::string> offered);
// The name of a pasted image of that type, as browsers name it: "image.png", "image.jpg", ...
std::string pasted_image_name(std::string_view type);

}  // namespace shell::detail
