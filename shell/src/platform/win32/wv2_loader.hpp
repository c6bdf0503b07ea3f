// Finding and starting the installed WebView2 runtime without the vendor's loader DLL: the
// runtime's version folder from the registry, its EmbeddedBrowserWebView.dll, and that DLL's
// environment-creation export.
#pragma once

#include <windows.h>

#include <array>
#include <expected>
#include <optional>
#include <string>

#include "platform/win32/wv2_com.hpp"

namespace shell::platform::win32::wv2 {

// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND): no usable runtime was found.
inline constexpr HRESULT kRuntimeNotFound = static_cast<HRESULT>(0x80070002);

// What the search reads from the system, behind an interface so that tests can give it any
// registry and file system.
class RuntimeProbe {
 public:
  virtual ~RuntimeProbe() = default;
  // A REG_SZ value from the 32-bit registry view of `root`, or nothing.
  virtual std::optional<std::wstring> read_string(HKEY root, const std::wstring& key,
                                                  const std::wstring& value) = 0;
  [[nodiscard]] virtual bool file_exists(const std::wstring& path) = 0;
  // An environment variable's value, or nothing when it is not set.
  virtual std::optional<std::wstring> environment(const std::wstring& name) = 0;
  // The runtime's group policy `setting` for this program, or nothing: the value under
  // SOFTWARE\Policies\Microsoft\Edge\WebView2\<setting>, machine-wide first, then per user, named
  // by the process's AppUserModelID, else by the program's file name, else "*".
  virtual std::optional<std::wstring> policy(const std::wstring& setting) = 0;
  // The folder of the running program, without a trailing separator.
  virtual std::wstring program_folder() = 0;
};

// The real registry and file system.
class SystemRuntimeProbe final : public RuntimeProbe {
 public:
  std::optional<std::wstring> read_string(HKEY root, const std::wstring& key,
                                          const std::wstring& value) override;
  [[nodiscard]] bool file_exists(const std::wstring& path) override;
  std::optional<std::wstring> environment(const std::wstring& name) override;
  std::optional<std::wstring> policy(const std::wstring& setting) override;
  std::wstring program_folder() override;
};

struct RuntimeLocation {
  std::wstring dll_path;
  std::array<unsigned, 4> version{};          // all 0 for a fixed-version folder
  int runtime_type = 0;                       // 0: an installed runtime; 1: a fixed-version folder
  std::wstring additional_browser_arguments;  // what the overrides add to the program's own
  std::wstring user_data_folder;              // the profile folder the overrides name; empty for none
};

// Where the runtime is, in the order core/system/runtime_search.hpp plans from the runtime's documented
// environment variables (WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, WEBVIEW2_RELEASE_CHANNELS,
// WEBVIEW2_CHANNEL_SEARCH_KIND, WEBVIEW2_RELEASE_CHANNEL_PREFERENCE,
// WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS, WEBVIEW2_USER_DATA_FOLDER) and, for what they leave unset, its group policies of the
// same names. A fixed-version folder (relative to the program's folder unless absolute) is used
// alone. Otherwise each channel in turn, machine-wide first, then per user; the version (the
// folder's last component) must be at least 86.0.616.0 and the DLL must exist. kRuntimeNotFound
// otherwise.
std::expected<RuntimeLocation, HRESULT> find_runtime(RuntimeProbe& probe);

// "a.b.c.d" with four decimal numbers, or nothing.
std::optional<std::array<unsigned, 4>> parse_runtime_version(std::wstring_view text);

// Loads the runtime's DLL (kept loaded for the life of the process) and starts creating an
// environment whose result arrives through `handler` on this thread's message loop. The thread
// must be a single-threaded COM apartment. `user_data_folder` empty means the engine's default.
HRESULT create_environment(const RuntimeLocation& runtime, const std::wstring& user_data_folder,
                           ICoreWebView2EnvironmentOptions* options,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace shell::platform::win32::wv2
