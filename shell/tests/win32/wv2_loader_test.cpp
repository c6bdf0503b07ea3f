// The runtime search against a fake registry and file system (FakeRuntimeProbe), and our COM
// handler objects.
#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <set>
#include <string>

#include "platform/win32/wv2_handler.hpp"
#include "platform/win32/wv2_loader.hpp"

namespace wv2 = shell::platform::win32::wv2;

namespace {

// A RuntimeProbe that answers from maps filled by each test. The stable channel is served from
// `values` and the others from `channels`, while `keys_read` records what the search asked for.
class FakeRuntimeProbe final : public wv2::RuntimeProbe {
 public:
  // The key path is not part of the map's key; read_string consults this map just for paths that
  // end in the stable channel's GUID.
  std::map<std::pair<HKEY, std::wstring>, std::wstring> values;  // (root, value name) -> text
  std::set<std::wstring> files;
  std::map<std::pair<HKEY, std::wstring>, std::wstring> channels;  // (root, channel GUID) -> folder
  std::map<std::wstring, std::wstring> variables;
  std::map<std::wstring, std::wstring> policies;  // setting -> value for this program
  // Holds keys in the order they were asked for, misses included, so tests can check the order of
  // the search as well as its result.
  std::vector<std::wstring> keys_read;

  std::optional<std::wstring> read_string(HKEY root, const std::wstring& key,
                                          const std::wstring& value) override {
    // Recorded before any lookup, so that a read which finds nothing still counts.
    keys_read.push_back(key);
    for (const auto& [where, folder] : channels) {
      // Matches on the end of the path, where the channel GUID stands. The part before it is not
      // checked here; the first search test compares one full path.
      if (where.first == root && key.ends_with(where.second) && value == L"EBWebView") return folder;
    }
    // Without this line, a value meant for the stable channel would also answer for the previews.
    if (!key.ends_with(kStable)) return std::nullopt;
    auto it = values.find({root, value});
    // Uses find and not operator[], which would insert an empty string and turn an absent value
    // into a present one.
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  bool file_exists(const std::wstring& path) override { return files.contains(path); }
  // An unset variable gives nullopt and one set to "" gives an empty string. The case of the empty
  // fixed folder depends on that difference.
  std::optional<std::wstring> environment(const std::wstring& name) override {
    auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  }
  // Holds the value already chosen for this program. How the real probe picks it from the registry
  // has its own test below.
  std::optional<std::wstring> policy(const std::wstring& setting) override {
    auto it = policies.find(setting);
    if (it == policies.end()) return std::nullopt;
    return it->second;
  }
  // A relative runtime folder is resolved against this one: "runtime" becomes the start of
  // `relative_dll` in the second search test.
  std::wstring program_folder() override { return L"C:\\Program Files\\Velmoran Chat"; }

  static constexpr wchar_t kStable[] = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
};

// The last part of the folder is the version, which the search parses and compares with its
// minimum. kDll is built from this string and so has to be defined after it.
const std::wstring kFolder = L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91";
const std::wstring kDll = kFolder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";

}  // namespace

// Covers the installed stable runtime: which registry root wins, how the stored folder is tidied,
// and which finds are refused.
TEST(RuntimeSearch, FindsTheStableRuntimeMachineWideThenPerUser) {
  struct Case {
    const char* what;
    std::wstring machine;  // EBWebView under HKLM ("" = absent)
    std::wstring user;     // under HKCU
    std::set<std::wstring> files;
    std::optional<std::wstring> found;  // the DLL, or nothing (not found)
  };
  // Newer than the machine-wide 120.0.2210.91 on purpose: when both are installed the machine's is
  // still expected, so the root decides and not the version.
  const std::wstring user_folder =
      L"C:\\Users\\u\\AppData\\Local\\Microsoft\\EdgeWebView\\Application\\131.0.2903.70";
  const std::wstring user_dll = user_folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
  const Case cases[] = {
      {"machine-wide install", kFolder, L"", {kDll}, kDll},
      {"trailing NULs from the registry", kFolder + std::wstring(2, L'\0'), L"", {kDll}, kDll},
      {"trailing backslash", kFolder + L"\\", L"", {kDll}, kDll},
      {"per-user install only", L"", user_folder, {user_dll}, user_dll},
      {"machine-wide wins over per-user", kFolder, user_folder, {kDll, user_dll}, kDll},
      {"machine key without its DLL falls back to the user's", kFolder, user_folder, {user_dll}, user_dll},
      {"key present, DLL missing", kFolder, L"", {}, std::nullopt},
      {"version below 86.0.616.0",
       L"C:\\x\\86.0.615.99",
       L"",
       {L"C:\\x\\86.0.615.99\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
       std::nullopt},
      {"version folder that is no version",
       L"C:\\x\\latest",
       L"",
       {L"C:\\x\\latest\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
       std::nullopt},
      {"nothing installed", L"", L"", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // A new probe for each case, so that no value or recorded key carries over.
    FakeRuntimeProbe probe;
    // An empty string in the table leaves the value unset, which tests an absent key and not an
    // empty one.
    if (!c.machine.empty()) probe.values[{HKEY_LOCAL_MACHINE, L"EBWebView"}] = c.machine;
    if (!c.user.empty()) probe.values[{HKEY_CURRENT_USER, L"EBWebView"}] = c.user;
    probe.files = c.files;
    auto found = wv2::find_runtime(probe);
    if (c.found) {
      ASSERT_TRUE(found) << c.what;
      EXPECT_EQ(found->dll_path, *c.found) << c.what;
    } else {
      ASSERT_FALSE(found) << c.what;
      EXPECT_EQ(found.error(), wv2::kRuntimeNotFound) << c.what;
    }
    // The stable channel first; the preview channels only when it has no usable runtime.
    ASSERT_FALSE(probe.keys_read.empty()) << c.what;
    // The whole path is compared because the fake itself looks just at its end.
    EXPECT_EQ(probe.keys_read.front(),
              L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}")
        << c.what;
    // After a success no preview key may have been read at all. After a failure the previews may
    // have been tried, so nothing is asked of them.
    if (c.found) {
      for (const auto& key : probe.keys_read) EXPECT_TRUE(key.ends_with(FakeRuntimeProbe::kStable)) << c.what;
    }
  }
}

// Covers the settings that steer the search: a fixed folder, the allowed channels, their order and
// extra browser arguments, each from an environment variable or from policy, with the variable
// winning where both are set.
TEST(RuntimeSearch, TheVariablesAndPoliciesChooseTheFolderAndTheChannels) {
  const std::wstring beta = L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
  const std::wstring canary = L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
  const std::wstring beta_folder = L"C:\\u\\EdgeWebView Beta\\Application\\131.0.2903.9";
  const std::wstring beta_dll = beta_folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
  const std::wstring canary_folder = L"C:\\u\\EdgeWebView SxS\\Application\\133.0.3000.0";
  const std::wstring canary_dll = canary_folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
  const std::wstring fixed_dll = L"D:\\runtime\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
  const std::wstring relative_dll =
      L"C:\\Program Files\\Velmoran Chat\\runtime\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
  struct Case {
    const char* what;
    std::map<std::wstring, std::wstring> variables;
    bool stable, beta, canary;  // installed per user
    std::set<std::wstring> files;
    std::optional<std::wstring> found;
    // 0 is expected for an installed runtime and 1 for a folder fixed by variable or policy. This
    // and the next two members have defaults, so rows that don't need them can stop early.
    int type = 0;
    std::map<std::wstring, std::wstring> policies = {};
    std::wstring arguments = L"";
  };
  // In the row with channels by policy, "0,1" allows stable and beta, and search kind 1 turns the
  // order round. Beta is therefore found first, and canary is left out although it is installed. A
  // fixed folder needs no version in its name, and if it lacks the DLL the search ends there, even
  // with a stable runtime installed.
  const Case cases[] = {
      {"stable first, then the previews", {}, false, true, false, {beta_dll}, beta_dll},
      {"the previews only when the channels allow them",
       {{L"WEBVIEW2_RELEASE_CHANNELS", L"0"}},
       false,
       true,
       false,
       {beta_dll},
       std::nullopt},
      {"stable wins when it is there",
       {{L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"0"}},
       true,
       true,
       false,
       {kDll, beta_dll},
       kDll},
      {"canary first when asked",
       {{L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"1"}},
       true,
       true,
       true,
       {kDll, beta_dll, canary_dll},
       canary_dll},
      {"a fixed folder",
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"D:\\runtime\\"}},
       true,
       false,
       false,
       {kDll, fixed_dll},
       fixed_dll,
       1},
      {"a fixed folder beside the program",
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"runtime"}},
       false,
       false,
       false,
       {relative_dll},
       relative_dll,
       1},
      {"a fixed folder without the runtime: no installed one stands in",
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"D:\\empty"}},
       true,
       false,
       false,
       {kDll},
       std::nullopt},
      {"an empty fixed folder is no override",
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L""}},
       true,
       false,
       false,
       {kDll},
       kDll},
      {"a runtime pinned by policy",
       {},
       true,
       false,
       false,
       {kDll, fixed_dll},
       fixed_dll,
       1,
       {{L"BrowserExecutableFolder", L"D:\\runtime"}}},
      {"the variable before the policy",
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"runtime"}},
       true,
       false,
       false,
       {kDll, fixed_dll, relative_dll},
       relative_dll,
       1,
       {{L"BrowserExecutableFolder", L"D:\\runtime"}}},
      {"channels by policy, least stable first by policy",
       {},
       true,
       true,
       true,
       {kDll, beta_dll, canary_dll},
       beta_dll,
       0,
       {{L"ReleaseChannels", L"0,1"}, {L"ChannelSearchKind", L"1"}}},
      {"arguments by policy, added to the runtime found",
       {},
       true,
       false,
       false,
       {kDll},
       kDll,
       0,
       {{L"AdditionalBrowserArguments", L"--auth-server-allowlist=*.corp"}},
       L"--auth-server-allowlist=*.corp"},
      {"arguments of the variable before the policy's",
       {{L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"--lang=de"}},
       true,
       false,
       false,
       {kDll},
       kDll,
       0,
       {{L"AdditionalBrowserArguments", L"--x"}},
       L"--lang=de"},
  };
  for (const Case& c : cases) {
    FakeRuntimeProbe probe;
    probe.variables = c.variables;
    probe.policies = c.policies;
    // Stable is placed under the machine root and the previews under the user root.
    if (c.stable) probe.values[{HKEY_LOCAL_MACHINE, L"EBWebView"}] = kFolder;
    if (c.beta) probe.channels[{HKEY_CURRENT_USER, beta}] = beta_folder;
    if (c.canary) probe.channels[{HKEY_CURRENT_USER, canary}] = canary_folder;
    probe.files = c.files;
    auto found = wv2::find_runtime(probe);
    if (c.found) {
      ASSERT_TRUE(found) << c.what;
      EXPECT_EQ(found->dll_path, *c.found) << c.what;
      EXPECT_EQ(found->runtime_type, c.type) << c.what;
      // Compared for every runtime found, so rows without arguments also show that none are added
      // unasked.
      EXPECT_EQ(found->additional_browser_arguments, c.arguments) << c.what;
    } else {
      ASSERT_FALSE(found) << c.what;
      EXPECT_EQ(found.error(), wv2::kRuntimeNotFound) << c.what;
    }
  }
}

TEST(RuntimeSearch, VersionsHaveFourNumbers) {
  // The extra parentheses keep the commas of the array from splitting the macro's arguments.
  EXPECT_EQ(wv2::parse_runtime_version(L"120.0.2210.91"), (std::array<unsigned, 4>{120, 0, 2210, 91}));
  // Exactly four numbers are accepted: no empty part, no trailing dot or space. 99999999999 is
  // above 4294967295, the largest 32-bit unsigned value, and has to be refused, not wrapped round.
  for (const wchar_t* bad :
       {L"", L"1.2.3", L"1.2.3.4.5", L"1..2.3", L"1.2.3.", L"a.b.c.d", L"1.2.3.4 ", L"99999999999.0.0.0"}) {
    EXPECT_FALSE(wv2::parse_runtime_version(bad)) << std::wstring(bad).size();
  }
}

// Runs the real probe against real registry values under the current user.
TEST(RuntimeSearch, PoliciesAreReadForThisProgramMachineWideThenPerUser) {
  // Written into Wine's registry for the run, in the native view where group policy puts them.
  const std::wstring key = L"SOFTWARE\\Policies\\Microsoft\\Edge\\WebView2\\ReleaseChannels";
  HKEY opened = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr),
      ERROR_SUCCESS);
  auto set = [&](const wchar_t* name, const wchar_t* text) {
    // The size is in bytes and includes the NUL: "0,2" is (3 + 1) * 2 = 8 with Windows' two-byte
    // wchar_t.
    RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t)));
  };
  // The same probe reads before and after the second value is written, so one that remembered its
  // first answer would fail.
  wv2::SystemRuntimeProbe probe;
  set(L"*", L"0,2");
  EXPECT_EQ(probe.policy(L"ReleaseChannels"), L"0,2");
  // The program's own file name is more specific than "*".
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  // Keeps what follows the last separator. Without any separator, npos + 1 wraps to 0 and the
  // whole text is kept.
  const std::wstring file = std::wstring(path).substr(std::wstring(path).find_last_of(L"\\/") + 1);
  set(file.c_str(), L"1");
  EXPECT_EQ(probe.policy(L"ReleaseChannels"), L"1");
  EXPECT_EQ(probe.policy(L"ChannelSearchKind"), std::nullopt);
  RegCloseKey(opened);
  // The checks since the key was opened are EXPECTs, so a failure still reaches this clean-up. A
  // key left behind would feed its channel list to later searches with the real probe.
  RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}

TEST(RuntimeSearch, TheRealSystemHasNoRuntimeHere) {
  // Wine carries no WebView2 runtime: the program takes the missing-runtime path.
  wv2::SystemRuntimeProbe probe;
  // Depends on the machine: where a WebView2 runtime is installed, this test fails.
  auto found = wv2::find_runtime(probe);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error(), wv2::kRuntimeNotFound);
}

TEST(ComHandlers, CountReferencesAndAnswerOnlyTheirInterfaces) {
  // Captured by reference in the handler, so both have to outlive it.
  int calls = 0;
  HRESULT seen = S_OK;
  auto* handler =
      wv2::EnvironmentCompleted::make([&](HRESULT error, wv2::ICoreWebView2Environment* environment) {
        ++calls;
        seen = error;
        EXPECT_EQ(environment, nullptr);
        return S_OK;
      });
  void* out = nullptr;
  // The count goes from 1 after make to 2 here and to 3 with the IUnknown query. The refused query
  // adds none, which is why the first Release returns 2.
  ASSERT_EQ(handler->QueryInterface(wv2::kIidEnvironmentCompletedHandler, &out), S_OK);
  EXPECT_EQ(out, handler);
  ASSERT_EQ(handler->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(handler->QueryInterface(wv2::kIidControllerCompletedHandler, &out), E_NOINTERFACE);
  // `out` still held the pointer from the query before, so null here shows that the refusal
  // cleared it.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(handler->Release(), 2u);
  // Called through the vtable, as the runtime calls it.
  using Invoke = HRESULT(STDMETHODCALLTYPE*)(void*, HRESULT, void*);
  // The object's first word points to its vtable, and entry 3 is Invoke, after IUnknown's three.
  // The object is passed explicitly as the first argument, in the place of `this`.
  auto invoke = reinterpret_cast<Invoke>((*reinterpret_cast<void***>(handler))[3]);
  EXPECT_EQ(invoke(handler, E_FAIL, nullptr), S_OK);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, E_FAIL);
  EXPECT_EQ(handler->Release(), 1u);
  // Gives up the last reference; the handler must not be touched after this.
  EXPECT_EQ(handler->Release(), 0u);
}
