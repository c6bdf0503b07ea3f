/*
 * Helpers for the Windows code: two modal error dialogs, window class registration and conversion
 * between UTF-8 and UTF-16. The dialogs return once dismissed and report no result, and neither
 * does a failed registration.
 */
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <shellapi.h>

#include "platform/win32/win32_ui.hpp"

namespace shell::platform::win32 {
namespace {

HRESULT CALLBACK on_dialog_event(HWND, UINT message, WPARAM, LPARAM lparam, LONG_PTR) {
  if (message == TDN_HYPERLINK_CLICKED) {
    // Only the one link the dialog carries is opened, whatever the notification names.
    (void)lparam;
    ShellExecuteW(nullptr, L"open", kRuntimeDownloadUrl, nullptr, nullptr, SW_SHOWNORMAL);
  }
  // For a button press S_OK lets the dialog close; another value would keep it open.
  return S_OK;
}

}  // namespace

void show_missing_runtime_dialog(HWND owner) {
  const std::wstring text =
      std::wstring(L"Could not find the WebView2 Runtime.\n\n") +
      L"Make sure it is installed or download it from <a href=\"" + kRuntimeDownloadUrl + L"\">" +
      kRuntimeDownloadUrl + L"</a>\n\n" +
      L"You may have it installed on another user account, but it is not available for this one.";
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = owner;
  // Hyperlinks in the text; Escape and the close box dismiss the dialog.
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = L"Error";
  config.pszMainIcon = TD_ERROR_ICON;
  // The dialog gets a pointer and no copy, so text has to live until the modal call returns.
  config.pszContent = text.c_str();
  config.pfCallback = &on_dialog_event;
  int button = 0;
  TaskDialogIndirect(&config, &button, nullptr, nullptr);
}

// Hyperlinks are not enabled here, so link markup in the text appears as plain characters.
void show_error_dialog(HWND owner, const std::wstring& text) {
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = L"Error";
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = text.c_str();
  int button = 0;
  TaskDialogIndirect(&config, &button, nullptr, nullptr);
}

// Registering a name a second time fails and leaves the first class in place, so callers may
// repeat it. No background brush is set: a window that wants one painted has to do it itself.
void register_window_class(const wchar_t* name, WNDPROC procedure, UINT style, HCURSOR cursor) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.style = style;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = cursor;
  window_class.lpszClassName = name;
  RegisterClassExW(&window_class);
}

// The length is passed along, so the view needs no terminator and the result counts none. Lengths
// can differ: a four-byte UTF-8 character becomes two UTF-16 units.
std::wstring widen(std::string_view utf8) {
  // The conversion call treats a length of 0 as an error, so empty text is answered here.
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  // For UTF-8 the last two arguments must be null, or the call fails. A lone surrogate is
  // converted to the replacement character, three bytes long.
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                        nullptr);
  }
  return out;
}

}  // namespace shell::platform::win32
