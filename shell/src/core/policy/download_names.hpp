// The names under which downloads are saved: what a server or page suggests, made safe to use as
// one file name in the download folder, and the numbered variant when that name is taken. Pure
// text; the backend checks the folder. Not for: writing files (the backend does that).
#pragma once

#include <string>
#include <string_view>

namespace shell::detail {

inline constexpr std::size_t kMaxFileNameBytes = 200;
inline constexpr std::string_view kFallbackFileName = "download";
// Added to a name that a file manager would run as a launcher when opened (".desktop", ".kdelnk").
inline constexpr std::string_view kLauncherSuffix = ".txt";

// One file name from a suggestion: its last path element only (no "/" or "\\" survives), without
// ASCII control characters, without leading dots or blanks (no hidden file, no "." or ".."), without
// trailing dots or blanks, at most kMaxFileNameBytes of whole UTF-8 characters (the extension kept),
// and "download" when nothing is left. Characters that show other than what they are (Unicode line
// and paragraph separators, spaces other than U+0020, format and bidirectional controls, C1
// controls, bytes that are not UTF-8) become "_", and so does a leading "-"; a launcher's name
// gets kLauncherSuffix (and may then be that much longer than kMaxFileNameBytes).
std::string safe_file_name(std::string_view suggested);

// "name (n).ext" for "name.ext" (n >= 1); a name without an extension, or one that starts with
// its only dot, gets the number at its end.
std::string numbered_file_name(std::string_view name, int n);

}  // namespace shell::detail
