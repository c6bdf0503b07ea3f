#include <algorithm>
#include <cwchar>
#include <vector>

#include "platform/win32/wv2_loader.hpp"

namespace shell::platform::win32::wv2 {
namespace {

constexpr wchar_t kClientState[] = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\";
// Stable, beta, dev, canary.
constexpr std::array<const wchar_t*, 4> kChannels{
    L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}", L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",
    L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}", L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}"};
constexpr wchar_t kDllInFolder[] = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
constexpr std::array<unsigned, 4> kMinimumVersion{86, 0, 616, 0};

using CreateInternal = HRESULT(STDMETHODCALLTYPE*)(
    BOOL check_running_instance, int runtime_type, LPCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace

std::optional<std::wstring> SystemRuntimeProbe::read_string(HKEY root, const std::wstring& key,
                                                            const std::wstring& value) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0;
  DWORD bytes = 0;
  std::optional<std::wstring> result;
  if (RegQueryValueExW(opened, value.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      type == REG_SZ && bytes > 0) {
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

std::optional<std::array<unsigned, 4>> parse_runtime_version(std::wstring_view text) {
  std::array<unsigned, 4> parts{};
  std::size_t part = 0;
  std::size_t digits = 0;
  unsigned long value = 0;
  for (wchar_t c : text) {
    if (c >= L'0' && c <= L'9') {
      value = value * 10 + static_cast<unsigned long>(c - L'0');
      if (++digits > 9) return std::nullopt;
    } else if (c == L'.' && digits > 0 && part < 3) {
      parts[part++] = static_cast<unsigned>(value);
      value = 0;
      digits = 0;
    } else {
      return std::nullopt;
    }
  }
  if (part != 3 || digits == 0) return std::nullopt;
  parts[3] = static_cast<unsigned>(value);
  return parts;
}

std::optional<std::wstring> SystemRuntimeProbe::environment(const std::wstring& name) {
  const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return value;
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
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

static std::optional<RuntimeLocation> find_in_channel(RuntimeProbe& probe, const std::wstring& key);

std::expected<RuntimeLocation, HRESULT> find_runtime(RuntimeProbe& probe) {
  if (auto fixed = probe.environment(kFixedRuntimeFolderVariable); fixed && !fixed->empty()) {
    std::wstring folder = *fixed;
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    const bool absolute = folder.size() >= 2 && (folder[1] == L':' || (folder[0] == L'\\' && folder[1] == L'\\'));
    if (!absolute) folder = probe.program_folder() + L"\\" + folder;
    std::wstring dll = folder + kDllInFolder;
    // Named on purpose: no installed runtime stands in for it.
    if (!probe.file_exists(dll)) return std::unexpected(kRuntimeNotFound);
    return RuntimeLocation{std::move(dll), {}, 1};
  }
  std::vector<const wchar_t*> channels{kChannels[0]};
  if (auto preference = probe.environment(kChannelPreferenceVariable)) {
    channels.assign(kChannels.begin(), kChannels.end());
    if (*preference == L"1") std::reverse(channels.begin(), channels.end());
  }
  for (const wchar_t* channel : channels) {
    if (auto found = find_in_channel(probe, std::wstring(kClientState) + channel)) return *found;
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
    auto version = parse_runtime_version(slash == std::wstring::npos ? *folder : folder->substr(slash + 1));
    if (!version || *version < kMinimumVersion) continue;
    std::wstring dll = *folder + kDllInFolder;
    if (!probe.file_exists(dll)) continue;
    return RuntimeLocation{std::move(dll), *version, 0};
  }
  return std::nullopt;
}

HRESULT create_environment(const RuntimeLocation& runtime, const std::wstring& user_data_folder,
                           ICoreWebView2EnvironmentOptions* options,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // Loaded by absolute path and never freed: the runtime's objects live in it.
  HMODULE module = LoadLibraryW(runtime.dll_path.c_str());
  if (module == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  auto create = reinterpret_cast<CreateInternal>(
      reinterpret_cast<void*>(GetProcAddress(module, "CreateWebViewEnvironmentWithOptionsInternal")));
  if (create == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  // 1: the value every known caller passes; then whether the runtime is installed or a folder.
  return create(TRUE, runtime.runtime_type, user_data_folder.empty() ? nullptr : user_data_folder.c_str(), options, handler);
}

}  // namespace shell::platform::win32::wv2
