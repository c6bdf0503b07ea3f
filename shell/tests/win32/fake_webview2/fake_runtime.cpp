// FakeWebView2: a stand-in for the WebView2 runtime's EmbeddedBrowserWebView.dll, for tests under
// Wine, where the real runtime cannot run. It exports the environment-creation entry point our
// loader calls and answers with fake environment, controller, web view and settings objects that
// log what the program asks of them. Once the program has navigated, it plays a scenario (a file
// of steps) as the page would: page calls through the web-message handler, new-window and
// permission requests, a browser-process crash. The log and the scenario are files named by the
// environment variables FAKE_WEBVIEW2_LOG and FAKE_WEBVIEW2_SCENARIO.
//
// Scenario lines (tab-separated):
//   call  <source URL>  <command>  <JSON payload>  <key: valid|none>
//   new_window  <URI>
//   permission  <URI>  <kind number>
//   crash  <kind number>
//   iconic            logs whether the parent window is minimised
//   zoomed            logs whether the parent window is maximised
//   window            logs the parent window's title, size of its big icon, and frame styles
//   ---               the steps after it are played by the next web view (after a crash)
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/wv2_handler.hpp"
#include "stubs.hpp"

namespace fake_webview2 {
namespace {

std::string narrow(const wchar_t* text) {
  if (text == nullptr) return "(null)";
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring widen(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
  return out;
}

void log(const std::string& line) {
  const char* path = std::getenv("FAKE_WEBVIEW2_LOG");
  if (path == nullptr) return;
  if (FILE* file = std::fopen(path, "ab")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

LPWSTR co_string(const std::wstring& text) {
  auto bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  std::memcpy(out, text.c_str(), bytes);
  return out;
}

// Runs a function later on this thread's message loop, as the runtime's completions come.
std::map<UINT_PTR, std::function<void()>>& deferred() {
  static std::map<UINT_PTR, std::function<void()>> tasks;
  return tasks;
}
void CALLBACK run_deferred(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  auto it = deferred().find(id);
  if (it == deferred().end()) return;
  auto task = std::move(it->second);
  deferred().erase(it);
  task();
}
void defer(std::function<void()> task, UINT ms = 10) {
  UINT_PTR id = SetTimer(nullptr, 0, ms, &run_deferred);
  deferred()[id] = std::move(task);
}

constexpr IID kIidArgs{};  // args objects are not asked for by IID

using shell::platform::win32::wv2::ComObject;

class FakeSettings final : public ComObject<StubSettings<>, kIidSettings> {
 public:
  FakeSettings() = default;
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL v) override { return note("IsScriptEnabled", v); }
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL v) override {
    return note("IsWebMessageEnabled", v);
  }
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL v) override {
    return note("AreHostObjectsAllowed", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL v) override { return note("IsStatusBarEnabled", v); }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL v) override { return note("AreDevToolsEnabled", v); }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL v) override {
    return note("IsZoomControlEnabled", v);
  }

 private:
  static HRESULT note(const char* name, BOOL v) {
    log(std::string("setting ") + name + " " + (v ? "1" : "0"));
    return S_OK;
  }
};

class FakeMessageArgs final : public ComObject<StubWebMessageReceivedEventArgs<>, kIidArgs> {
 public:
  FakeMessageArgs(std::string source, std::string json)
      : source_(std::move(source)), json_(std::move(json)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override {
    return *out = co_string(widen(source_)), S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* out) override {
    return *out = co_string(widen(json_)), S_OK;
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override {
    return *out = nullptr, E_INVALIDARG;
  }

 private:
  std::string source_, json_;
};

class FakeNewWindowArgs final : public ComObject<StubNewWindowRequestedEventArgs<>, kIidArgs> {
 public:
  explicit FakeNewWindowArgs(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_string(widen(uri_)), S_OK; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    log("new_window " + uri_ + " handled " + (handled ? "1" : "0"));
    return S_OK;
  }

 private:
  std::string uri_;
};

class FakeDeferral final : public ComObject<StubDeferral<>, kIidArgs> {
 public:
  explicit FakeDeferral(std::string what) : what_(std::move(what)) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    log("deferral complete " + what_);
    return S_OK;
  }

 private:
  std::string what_;
};

class FakePermissionArgs final : public ComObject<StubPermissionRequestedEventArgs<>, kIidArgs> {
 public:
  FakePermissionArgs(std::string uri, int kind) : uri_(std::move(uri)), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_string(widen(uri_)), S_OK; }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(PermissionKind* kind) override { return *kind = kind_, S_OK; }
  HRESULT STDMETHODCALLTYPE put_State(PermissionState state) override {
    log("permission " + uri_ + " " + std::to_string(kind_) + " state " + std::to_string(state));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override {
    log("permission deferred " + uri_);
    *out = new FakeDeferral("permission");
    return S_OK;
  }

 private:
  std::string uri_;
  int kind_;
};

class FakeProcessFailedArgs final : public ComObject<StubProcessFailedEventArgs<>, kIidArgs> {
 public:
  explicit FakeProcessFailedArgs(int kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) override {
    return *kind = kind_, S_OK;
  }

 private:
  int kind_;
};

int g_parts_played = 0;  // scenario parts played so far, one per web view

class FakeWebView final : public ComObject<StubWebView<>, kIidWebView> {
 public:
  explicit FakeWebView(HWND parent) : parent_(parent) {}
  ~FakeWebView() override { release_handlers(); }

  void release_handlers() {
    for (IUnknown* h : {static_cast<IUnknown*>(message_), static_cast<IUnknown*>(popup_),
                        static_cast<IUnknown*>(permission_), static_cast<IUnknown*>(failed_)}) {
      if (h != nullptr) h->Release();
    }
    message_ = nullptr;
    popup_ = nullptr;
    permission_ = nullptr;
    failed_ = nullptr;
  }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override {
    *out = new FakeSettings();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    const std::string url = narrow(uri);
    log("navigate " + url + " after " + std::to_string(scripts_.size()) + " scripts");
    source_ = url;
    const int navigation = ++navigations_;
    AddRef();
    defer(
        [this, navigation] {
          if (navigation == navigations_ && !played_) {
            played_ = true;
            play(g_parts_played++);
          }
          Release();
        },
        200);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    const std::string text = narrow(script);
    scripts_.push_back(text);
    const bool guarded = text.rfind("(function () {\nif (window !== window.top) return;\n", 0) == 0;
    std::string kind = text.find("__SHELL_INTERNALS__', {") != std::string::npos ? "bridge"
                       : text.find("velmoran-titlebar") != std::string::npos     ? "titlebar"
                                                                                 : "other";
    log("script " + kind + (guarded ? " top-frame" : " all-frames"));
    handler->AddRef();
    defer([handler] {
      handler->Invoke(S_OK, L"script");
      handler->Release();
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    log("reply " + narrow(json));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    log("reload");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventToken* token) override {
    return keep(message_, h, token);
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                   EventToken* token) override {
    return keep(popup_, h, token);
  }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* h,
                                                    EventToken* token) override {
    return keep(permission_, h, token);
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                              EventToken* token) override {
    return keep(failed_, h, token);
  }

 private:
  template <typename H>
  static HRESULT keep(H*& slot, H* handler, EventToken* token) {
    handler->AddRef();
    if (slot != nullptr) slot->Release();
    slot = handler;
    token->value = 1;
    return S_OK;
  }

  // The call key the program put into its bridge script.
  std::string key() const {
    for (const std::string& script : scripts_) {
      auto at = script.find("var KEY = '");
      if (at != std::string::npos) return script.substr(at + 11, script.find('\'', at + 11) - at - 11);
    }
    return {};
  }

  void play(int part) {
    const char* path = std::getenv("FAKE_WEBVIEW2_SCENARIO");
    if (path == nullptr) return;
    std::ifstream file(path);
    std::vector<std::vector<std::string>> steps;
    int current = 0;
    for (std::string line; std::getline(file, line);) {
      if (line == "---") {
        ++current;
        continue;
      }
      if (line.empty() || current != part) continue;
      std::vector<std::string> fields;
      std::stringstream stream(line);
      for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
      steps.push_back(fields);
    }
    UINT delay = 50;
    int id = 0;
    for (const auto& step : steps) {
      AddRef();
      defer(
          [this, step, id = ++id] {
            run(step, id);
            Release();
          },
          delay);
      delay += 150;
    }
  }

  void run(const std::vector<std::string>& step, int id) {
    const std::string& what = step[0];
    if (what == "call" && step.size() == 5 && message_ != nullptr) {
      // What the bridge posts: {id, message}, the message being the bridge's JSON text.
      std::string inner = "{\"cmd\":\"" + step[2] + "\",\"key\":\"" + (step[4] == "valid" ? key() : "") +
                          "\",\"payload\":" + step[3] + ",\"url\":\"" + step[1] + "\"}";
      std::string escaped;
      for (char c : inner) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
      }
      log("call " + std::to_string(id) + " " + step[2] + " from " + step[1]);
      auto* args =
          new FakeMessageArgs(step[1], "{\"id\":" + std::to_string(id) + ",\"message\":\"" + escaped + "\"}");
      message_->Invoke(this, args);
      args->Release();
    } else if (what == "new_window" && popup_ != nullptr) {
      auto* args = new FakeNewWindowArgs(step[1]);
      popup_->Invoke(this, args);
      args->Release();
    } else if (what == "permission" && permission_ != nullptr) {
      auto* args = new FakePermissionArgs(step[1], std::stoi(step[2]));
      permission_->Invoke(this, args);
      args->Release();
    } else if (what == "crash" && failed_ != nullptr) {
      auto* args = new FakeProcessFailedArgs(std::stoi(step[1]));
      log("crash " + step[1]);
      failed_->Invoke(this, args);
      args->Release();
    } else if (what == "iconic") {
      log(std::string("iconic ") + (IsIconic(parent_) ? "1" : "0"));
    } else if (what == "window") {
      wchar_t title[128] = {};
      GetWindowTextW(parent_, title, 128);
      auto icon = reinterpret_cast<HICON>(SendMessageW(parent_, WM_GETICON, ICON_BIG, 0));
      ICONINFO info{};
      BITMAP bitmap{};
      if (icon != nullptr && GetIconInfo(icon, &info)) {
        GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
      }
      const auto style = GetWindowLongPtrW(parent_, GWL_STYLE);
      log("window title " + narrow(title) + " icon " + std::to_string(bitmap.bmWidth) + "x" +
          std::to_string(bitmap.bmHeight) + " thickframe " + ((style & WS_THICKFRAME) ? "1" : "0") + " caption " +
          ((style & WS_CAPTION) ? "1" : "0"));
    } else if (what == "zoomed") {
      log(std::string("zoomed ") + (IsZoomed(parent_) ? "1" : "0"));
    }
  }

  HWND parent_;
  std::string source_;
  std::vector<std::string> scripts_;
  int navigations_ = 0;
  bool played_ = false;
  ICoreWebView2WebMessageReceivedEventHandler* message_ = nullptr;
  ICoreWebView2NewWindowRequestedEventHandler* popup_ = nullptr;
  ICoreWebView2PermissionRequestedEventHandler* permission_ = nullptr;
  ICoreWebView2ProcessFailedEventHandler* failed_ = nullptr;
};

class FakeController final : public ComObject<StubController<>, kIidController> {
 public:
  explicit FakeController(HWND parent) : view_(new FakeWebView(parent)) {}
  ~FakeController() override {
    if (view_ != nullptr) view_->Release();
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    log(std::string("visible ") + (visible ? "1" : "0"));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    log("bounds " + std::to_string(bounds.right - bounds.left) + "x" +
        std::to_string(bounds.bottom - bounds.top));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override {
    log("close");
    if (view_ != nullptr) view_->release_handlers();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override {
    view_->AddRef();
    *out = view_;
    return S_OK;
  }

 private:
  FakeWebView* view_;
};

class FakeEnvironment final : public ComObject<StubEnvironment<>, kIidEnvironment> {
 public:
  FakeEnvironment() = default;
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    log("create controller");
    handler->AddRef();
    defer([parent, handler] {
      auto* controller = new FakeController(parent);
      handler->Invoke(S_OK, controller);
      controller->Release();
      handler->Release();
    });
    return S_OK;
  }
};

}  // namespace
}  // namespace fake_webview2

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    BOOL check, int runtime_type, LPCWSTR user_data_folder, IUnknown* options,
    fake_webview2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  using namespace fake_webview2;
  log("create environment check " + std::to_string(check) + " type " + std::to_string(runtime_type) +
      " folder " + narrow(user_data_folder) + " options " + (options != nullptr ? "1" : "0"));
  handler->AddRef();
  defer([handler] {
    auto* environment = new FakeEnvironment();
    handler->Invoke(S_OK, environment);
    environment->Release();
    handler->Release();
  });
  return S_OK;
}
