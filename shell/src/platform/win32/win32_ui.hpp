// Small pieces of native Windows UI the backend uses: the missing-runtime dialog, icons, and
// text conversion.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "shell/context.hpp"

namespace shell::platform::win32 {

inline constexpr wchar_t kRuntimeDownloadUrl[] = L"https://developer.microsoft.com/microsoft-edge/webview2/";

// The task dialog shown when no WebView2 runtime is installed: title "Error", the error icon, one
// OK button, three paragraphs with a link to the runtime's download page (opened in the default
// handler). Returns when the user dismisses it.
// Asks a frame window to lay out its children again (the web view, and the resize edges above it).
inline constexpr UINT kLayoutMessage = WM_APP + 1;

void show_missing_runtime_dialog(HWND owner);
// A failure the program cannot go on from, in the same style: title "Error", the error icon, the
// text, one OK button.
void show_error_dialog(HWND owner, const std::wstring& text);

// The executable's icon group 32512 at the system's icon size, as RGBA pixels.
Result<Icon> read_icon_resource();

// An icon handle made from RGBA pixels; null on failure. The caller destroys it.
HICON make_icon(const Icon& icon);

// Registers a window class of this module.
void register_window_class(const wchar_t* name, WNDPROC procedure, UINT style = 0, HCURSOR cursor = nullptr);

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

}  // namespace shell::platform::win32
