#include <algorithm>
#include <cwchar>

#include "platform/win32/wv2_loader.hpp"

namespace shell::platform::win32::wv2 {
namespace {

constexpr wchar_t kStableClientState[] =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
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

std::expected<RuntimeLocation, HRESULT> find_runtime(RuntimeProbe& probe) {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    auto folder = probe.read_string(root, kStableClientState, L"EBWebView");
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
    std::wstring dll = *folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
    if (!probe.file_exists(dll)) continue;
    return RuntimeLocation{std::move(dll), *version};
  }
  return std::unexpected(kRuntimeNotFound);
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
  // 1: the value every known caller passes; 0: an installed (not fixed-version) runtime.
  return create(TRUE, 0, user_data_folder.empty() ? nullptr : user_data_folder.c_str(), options, handler);
}

}  // namespace shell::platform::win32::wv2
