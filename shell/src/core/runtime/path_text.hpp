// Lexical path operations on UTF-8 text, with the results std::filesystem gives for the same
// text, for POSIX paths or Windows paths (drive letters, "\\server" roots, both separators). Used
// by the built-in path commands. Not std::filesystem itself: on Windows its paths are UTF-16, it
// would read UTF-8 text in the ANSI code page, and it brings the whole locale machinery into the
// executable.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace shell::detail::path_text {

inline constexpr bool kWindowsPaths = std::filesystem::path::preferred_separator == '\\';

std::string filename(std::string_view path, bool windows = kWindowsPaths);
std::string parent(std::string_view path, bool windows = kWindowsPaths);
std::string extension(std::string_view path, bool windows = kWindowsPaths);  // with its "."
bool is_absolute(std::string_view path, bool windows = kWindowsPaths);
std::string normal(std::string_view path, bool windows = kWindowsPaths);
std::string join(std::string_view left, std::string_view right, bool windows = kWindowsPaths);
// `left` joined with `right`, in place.
void join_onto(std::string& left, std::string_view right, bool windows = kWindowsPaths);

}  // namespace shell::detail::path_text
