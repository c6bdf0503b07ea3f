/*
 * Finds an installed or folder-deployed WebView2 runtime and starts an environment by calling the
 * runtime's DLL directly. find_runtime gathers overrides from environment variables and policies,
 * has the core turn them into a plan, then checks either the one fixed folder or the planned
 * channels in order. It reaches the system only through the RuntimeProbe it is given;
 * SystemRuntimeProbe answers from the real registry, environment and disk. The RuntimeLocation it
 * returns is what create_environment needs to load the DLL, so the search has to succeed first.
 */
#include <windows.h>
// After windows.h:
#include <shobjidl.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "core/system/runtime_search.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/wv2_loader.hpp"

namespace shell::platform::win32::wv2 {
namespace {

// A channel's identifier from kChannels is appended to form the key, so the trailing backslash has
// to stay.
constexpr wchar_t kClientState[] = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\";
constexpr wchar_t kPolicies[] = L"SOFTWARE\\Policies\\Microsoft\\Edge\\WebView2\\";
// Stable, beta, dev, canary.
constexpr std::array<const wchar_t*, 4> kChannels{
    L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}", L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",
    L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}", L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}"};
// Starts with a backslash because it is appended to folders whose trailing separators have been
// stripped.
constexpr wchar_t kDllInFolder[] = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
constexpr std::array<unsigned, 4> kMinimumVersion{86, 0, 616, 0};

using CreateInternal = HRESULT(STDMETHODCALLTYPE*)(
    BOOL check_running_instance, int runtime_type, LPCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace

// Asks for the size first, then reads. The text is returned as stored, possibly with its
// terminating NUL, so the caller has to trim it. A missing key, another value type or an empty
// value gives nullopt.
std::optional<std::wstring> SystemRuntimeProbe::read_string(HKEY root, const std::wstring& key,
                                                            const std::wstring& value) {
  HKEY opened = nullptr;
  // The 32-bit view is named explicitly; without the flag a 64-bit process would look in the
  // native view, a different place under HKEY_LOCAL_MACHINE's Software.
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0;
  DWORD bytes = 0;
  std::optional<std::wstring> result;
  if (RegQueryValueExW(opened, value.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      type == REG_SZ && bytes > 0) {
    // One character more than the size calls for, which also covers an odd byte count. "abcd"
    // stored with its NUL is 10 bytes: 6 characters are allocated, then cut to the 5 actually
    // read.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = bytes;
    if (RegQueryValueExW(opened, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                         &size) == ERROR_SUCCESS) {
      text.resize(size / sizeof(wchar_t));
      result = std::move(text);
    }
  }
  RegCloseKey(opened);
  return result;
}

bool SystemRuntimeProbe::file_exists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Accepts exactly four dot-separated numbers and nothing else. For "120.0.2210.91" the three dots
// store 120, 0 and 2210, and the end of the text stores 91.
std::optional<std::array<unsigned, 4>> parse_runtime_version(std::wstring_view text) {
  std::array<unsigned, 4> parts{};
  std::size_t part = 0;
  std::size_t digits = 0;
  unsigned long value = 0;
  for (wchar_t c : text) {
    if (c >= L'0' && c <= L'9') {
      value = value * 10 + static_cast<unsigned long>(c - L'0');
      // Nine digits at most, so an accepted part is no larger than 999999999 and fits in 32 bits.
      if (++digits > 9) return std::nullopt;
    } else if (c == L'.' && digits > 0 && part < 3) {
      parts[part++] = static_cast<unsigned>(value);
      value = 0;
      digits = 0;
    } else {
      return std::nullopt;
    }
  }
  // Refuses too few parts ("1.2.3") and an empty last one ("1.2.3."); a fourth dot has already
  // failed in the loop.
  if (part != 3 || digits == 0) return std::nullopt;
  parts[3] = static_cast<unsigned>(value);
  return parts;
}

// A variable set to nothing counts as unset, since the second call then returns length 0.
std::optional<std::wstring> SystemRuntimeProbe::environment(const std::wstring& name) {
  const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), size);
  // The first call counts the terminator and a successful second one does not, so a length of size
  // or more means the value grew in between.
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return value;
}

// Looks for the value under the app's model ID, then the executable's file name, then "*". The
// root is the outer loop, so a machine-wide "*" wins over a user's entry for this very program.
std::optional<std::wstring> SystemRuntimeProbe::policy(const std::wstring& setting) {
  std::vector<std::wstring> names;
  PWSTR app_id = nullptr;
  if (SUCCEEDED(GetCurrentProcessExplicitAppUserModelID(&app_id)) && app_id != nullptr)
    names.emplace_back(app_id);
  CoTaskMemFree(app_id);
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A length of MAX_PATH means a truncated path, whose last part would be the wrong name; the
  // executable's name is then left out.
  if (length > 0 && length < MAX_PATH) {
    const std::wstring full(path, length);
    names.push_back(full.substr(full.find_last_of(L"\\/") + 1));
  }
  names.emplace_back(L"*");
  // Policies live in the registry's native view.
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, (kPolicies + setting).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) continue;
    for (const std::wstring& name : names) {
      DWORD type = 0;
      DWORD bytes = 0;
      if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
          (type != REG_SZ && type != REG_EXPAND_SZ)) {
        continue;
      }
      std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
      DWORD size = bytes;
      if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                           &size) != ERROR_SUCCESS) {
        continue;
      }
      text.resize(size / sizeof(wchar_t));
      while (!text.empty() && text.back() == L'\0') text.pop_back();
      // The first readable value ends the search, even an empty one, which comes back as an empty
      // string and not as nullopt.
      RegCloseKey(opened);
      return text;
    }
    RegCloseKey(opened);
  }
  return std::nullopt;
}

std::wstring SystemRuntimeProbe::program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return L".";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    // A result that fills the buffer was truncated, so the size doubles (260, 520, ...) and the
    // call is repeated.
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

static std::optional<RuntimeLocation> find_in_channel(RuntimeProbe& probe, const std::wstring& key);

std::expected<RuntimeLocation, HRESULT> find_runtime(RuntimeProbe& probe) {
  // Keeps an absent value distinct from an empty one, leaving the core to judge what each means.
  auto read = [](std::optional<std::wstring> value) -> std::optional<std::string> {
    if (!value) return std::nullopt;
    return narrow(*value);
  };
  detail::RuntimeOverrides environment;
  environment.browser_executable_folder = read(probe.environment(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"));
  environment.release_channels = read(probe.environment(L"WEBVIEW2_RELEASE_CHANNELS"));
  environment.channel_search_kind = read(probe.environment(L"WEBVIEW2_CHANNEL_SEARCH_KIND"));
  environment.release_channel_preference = read(probe.environment(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE"));
  environment.additional_browser_arguments =
      read(probe.environment(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS"));
  environment.user_data_folder = read(probe.environment(L"WEBVIEW2_USER_DATA_FOLDER"));
  detail::RuntimeOverrides policy;
  policy.browser_executable_folder = read(probe.policy(L"BrowserExecutableFolder"));
  policy.release_channels = read(probe.policy(L"ReleaseChannels"));
  policy.channel_search_kind = read(probe.policy(L"ChannelSearchKind"));
  policy.release_channel_preference = read(probe.policy(L"ReleaseChannelPreference"));
  policy.additional_browser_arguments = read(probe.policy(L"AdditionalBrowserArguments"));
  policy.user_data_folder = read(probe.policy(L"UserDataFolder"));
  const std::wstring profile = widen(detail::user_data_folder_override(environment, policy).value_or(""));
  const detail::RuntimeSearch plan = detail::plan_runtime_search(environment, policy);
  const std::wstring arguments = widen(plan.additional_browser_arguments);

  if (plan.fixed_folder) {
    std::wstring folder = widen(*plan.fixed_folder);
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    // Absolute means a drive ("D:\runtime") or a network path ("\\server\share"). Anything else,
    // such as "runtime", is taken from the program's folder, not from the current directory.
    const bool absolute =
        folder.size() >= 2 && (folder[1] == L':' || (folder[0] == L'\\' && folder[1] == L'\\'));
    if (!absolute) folder = probe.program_folder() + L"\\" + folder;
    std::wstring dll = folder + kDllInFolder;
    // Named on purpose: no installed runtime stands in for it.
    if (!probe.file_exists(dll)) return std::unexpected(kRuntimeNotFound);
    // The version stays zeroed and the minimum is not checked here; type 1 marks a folder, 0 an
    // installed runtime.
    return RuntimeLocation{std::move(dll), {}, 1, arguments, profile};
  }
  for (const int channel : plan.channels) {
    // Guards the index into kChannels; an unknown channel is skipped and the search goes on.
    if (channel < 0 || channel >= static_cast<int>(kChannels.size())) continue;
    if (auto found = find_in_channel(
            probe, std::wstring(kClientState) + kChannels[static_cast<std::size_t>(channel)])) {
      // find_in_channel leaves these two fields empty, so they are filled in for whichever channel
      // was found.
      found->additional_browser_arguments = arguments;
      found->user_data_folder = profile;
      return *found;
    }
  }
  return std::unexpected(kRuntimeNotFound);
}

// The runtime of one channel, machine-wide first, then per user.
static std::optional<RuntimeLocation> find_in_channel(RuntimeProbe& probe, const std::wstring& key) {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    auto folder = probe.read_string(root, key, L"EBWebView");
    if (!folder) continue;
    // Registry strings may carry their terminating NULs and a trailing separator.
    while (!folder->empty() &&
           (folder->back() == L'\0' || folder->back() == L'\\' || folder->back() == L'/')) {
      folder->pop_back();
    }
    if (folder->empty()) continue;
    std::size_t slash = folder->find_last_of(L"\\/");
    // The folder's last component is the version: a path ending in "\120.0.2210.91" gives
    // 120.0.2210.91.
    auto version = parse_runtime_version(slash == std::wstring::npos ? *folder : folder->substr(slash + 1));
    if (!version || *version < kMinimumVersion) continue;
    std::wstring dll = *folder + kDllInFolder;
    // A registration whose DLL is gone does not end the search: the per-user entry is still tried.
    if (!probe.file_exists(dll)) continue;
    return RuntimeLocation{std::move(dll), *version, 0, {}, {}};
  }
  return std::nullopt;
}

// The result tells only whether creation could be started; the environment itself is delivered to
// the handler. The location's own arguments and user data folder are not read here, so the caller
// has to pass them through options and user_data_folder.
HRESULT create_environment(const RuntimeLocation& runtime, const std::wstring& user_data_folder,
                           ICoreWebView2EnvironmentOptions* options,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // Loaded by absolute path and never freed: the runtime's objects live in it. What it depends on
  // is looked for in its own folder and the system's (the process searches the system's only).
  HMODULE module = LoadLibraryExW(runtime.dll_path.c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  auto create = reinterpret_cast<CreateInternal>(
      reinterpret_cast<void*>(GetProcAddress(module, "CreateWebViewEnvironmentWithOptionsInternal")));
  if (create == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  // 1: the value every known caller passes; then whether the runtime is installed or a folder.
  return create(TRUE, runtime.runtime_type, user_data_folder.empty() ? nullptr : user_data_folder.c_str(),
                options, handler);
}

}  // namespace shell::platform::win32::wv2
