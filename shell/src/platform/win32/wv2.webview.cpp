#include <windows.h>
// After windows.h:
#include <shellapi.h>
#include <shlobj.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <random>

#include <nlohmann/json.hpp>

#include "core/log/page_log.hpp"
#include "core/policy/origin_strip.hpp"
#include "core/policy/page_keys.hpp"
#include "core/policy/title_bar_policy.hpp"
#include "page/page_support.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/wv2_presence.hpp"
#include "platform/win32/wv2_webview.hpp"
#include "shell/log.hpp"
#include "weburl/url.hpp"

namespace shell::platform::win32 {
namespace {

using namespace wv2;

// Environment options, passed only when the window record asks for browser arguments or a proxy.
class EnvironmentOptions final : public ComObject<ICoreWebView2EnvironmentOptions, kIidEnvironmentOptions> {
 public:
  explicit EnvironmentOptions(std::wstring arguments) : arguments_(std::move(arguments)) {}
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy(L"", value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy(L"86.0.616.0", value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (allow == nullptr) return E_POINTER;
    *allow = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_FALSE; }

 private:
  ~EnvironmentOptions() = default;
  // Strings handed out are allocated for the caller, who frees them.
  static HRESULT copy(const std::wstring& text, LPWSTR* out) {
    if (out == nullptr) return E_POINTER;
    auto bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (*out == nullptr) return E_OUTOFMEMORY;
    std::memcpy(*out, text.c_str(), bytes);
    return S_OK;
  }
  std::wstring arguments_;
};

ICoreWebView2EnvironmentOptions* environment_options(const std::wstring& browser_arguments) {
  return browser_arguments.empty() ? nullptr : new EnvironmentOptions(browser_arguments);
}

// LocalAppData joined with the identifier, or empty (the engine's default) when the known folder
// cannot be found.
std::wstring default_user_data_folder(const Context& context) {
  PWSTR base = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base)) && base != nullptr) {
    folder = std::wstring(base) + L"\\" + widen(context.config.identity.identifier);
  }
  CoTaskMemFree(base);
  return folder;
}

std::wstring user_data_folder(const WindowConfig& config, const Context* context, const RuntimeLocation& runtime) {
  // The administrator's profile folder (a variable or a group policy of the runtime's) stands over
  // the program's own, as it does for programs that start the runtime through its vendor's loader.
  if (!runtime.user_data_folder.empty()) return runtime.user_data_folder;
  if (config.data_directory) return widen(*config.data_directory);
  return context != nullptr ? default_user_data_folder(*context) : std::wstring();
}

std::wstring browser_arguments(const WindowConfig& config, const RuntimeLocation& runtime) {
  std::wstring arguments;
  if (config.additional_browser_args) arguments = widen(*config.additional_browser_args);
  if (config.proxy_url) {
    if (!arguments.empty()) arguments += L" ";
    arguments += L"--proxy-server=" + widen(*config.proxy_url);
  }
  // What the runtime's overrides (a variable or a group policy) add comes after the program's own.
  if (!runtime.additional_browser_arguments.empty()) {
    if (!arguments.empty()) arguments += L" ";
    arguments += runtime.additional_browser_arguments;
  }
  return arguments;
}

// The environment begun at the start for the first window record (start_first_environment): its
// runtime, folder and arguments, and its result once the runtime has answered. The first window
// made with the same three takes it; any other window makes its own.
struct EarlyEnvironment {
  std::wstring dll_path;
  std::wstring folder;
  std::wstring arguments;
  bool answered = false;
  HRESULT error = S_OK;
  ComPtr<ICoreWebView2Environment> environment;
  std::function<void(HRESULT, ICoreWebView2Environment*)> taker;  // a window waiting for the answer
};

std::shared_ptr<EarlyEnvironment>& early_environment() {
  static std::shared_ptr<EarlyEnvironment> early;
  return early;
}

// 16 random bytes as hex.
std::string random_token() {
  std::random_device source;
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 4; ++i) {
    const unsigned word = source();
    for (int b = 0; b < 8; ++b) token.push_back(kHex[(word >> (4 * b)) & 0xF]);
  }
  return token;
}

// The header script's channel to the program: the engine's web messages, through a postMessage
// taken before any page script runs, each report carrying the window's token (drawn at its start,
// held in that script's closure only).
std::string header_post(const std::string& token) {
  return "(function (webview, token) {\n"
         "    if (!webview) return function () {};\n"
         "    var post = webview.postMessage.bind(webview);\n"
         "    return function (present) {\n"
         "      post('{\"__shellHeader\":' + (present === true ? 'true' : 'false') + ',\"token\":\"' + token "
         "+ '\"}');\n"
         "    };\n"
         "  })(window.chrome && window.chrome.webview, '" +
         token + "')";
}

std::string start_url(const WindowConfig& config) {
  if (config.url.kind == WindowUrl::Kind::embedded) {
    std::string path = config.url.text;
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    return "https://shell.localhost/" + path;
  }
  return config.url.text;
}

}  // namespace

bool handler_taken(HRESULT result, const char* what) {
  if (SUCCEEDED(result)) return true;
  char code[16];
  std::snprintf(code, sizeof(code), "0x%08lx", static_cast<unsigned long>(result));
  log::write(std::string("shell: the web view did not take the program's handler for ") + what + " (" + code +
             ")");
  return false;
}

std::wstring top_frame_only(std::string_view source) {
  return L"(function () {\nif (window !== window.top) return;\n" + widen(source) + L"\n})();";
}

std::expected<std::unique_ptr<WebViewHost>, HRESULT> WebViewHost::start(HWND parent, const WindowSpec& spec,
                                                                        WindowEvents& events,
                                                                        Backend& backend) {
  SystemRuntimeProbe probe;
  auto runtime = find_runtime(probe);
  if (!runtime) return std::unexpected(runtime.error());
  std::unique_ptr<WebViewHost> host(new WebViewHost(parent, events, backend));
  host->runtime_ = std::move(*runtime);
  host->config_ = spec.config;
  host->user_data_folder_ = user_data_folder(spec.config, spec.context, host->runtime_);
  host->browser_arguments_ = browser_arguments(spec.config, host->runtime_);
  host->context_ = spec.context;
  host->start_url_ = start_url(spec.config);
  host->rules_ = {"", "https", "shell.localhost"};
  host->fallback_page_ = spec.fallback_page;
  if (spec.config.url.kind == WindowUrl::Kind::external) {
    if (auto home = weburl::parse(spec.config.url.text)) host->rules_.home_origin = home->origin();
  }
  // Every page script (the bridge with its transport among them) runs only in documents of the
  // window's own origins: a foreign top document (a sign-in page) gets none of them.
  for (const InitScript& script : spec.init_scripts) {
    const std::string source = detail::only_in_own_origins(host->rules_, script.source);
    host->scripts_.push_back(script.top_frame_only ? top_frame_only(source) : widen(source));
  }
  WebViewHost* raw = host.get();
  if (spec.title_bar) {
    // The shell's own script reports whether the document shows the header; it comes after the
    // application's scripts, as on Linux, and only into top documents of the window's own origins.
    host->header_token_ = random_token();
    const std::string source = detail::only_in_own_origins(
        host->rules_,
        detail::header_presence_script(spec.title_bar->header_selector, header_post(host->header_token_)));
    host->scripts_.push_back(top_frame_only(source));
    // The frame lays out anew when the bar comes or goes: the page's part, and the frame's top
    // sizing strip back above the bar.
    host->title_bar_ = std::make_unique<TitleBar>(parent, *spec.title_bar, host->rules_,
                                                  [parent] { PostMessageW(parent, kLayoutMessage, 0, 0); });
    host->title_bar_->on_leave([raw](TitleBar::Leave leave) {
      if (!raw->controller_) return;
      raw->controller_->MoveFocus(leave == TitleBar::Leave::forwards    ? kMoveFocusNext
                                  : leave == TitleBar::Leave::backwards ? kMoveFocusPrevious
                                                                        : kMoveFocusProgrammatic);
    });
  }
  host->pending_urls_.push_back(widen(host->start_url_));
  // The button names the window the user knows by its title ("Back to Velmoran Chat"); the
  // product's name when the record has no title.
  const std::string product = !spec.config.title.empty() || spec.context == nullptr
                                  ? spec.config.title
                                  : spec.context->config.identity.product_name.value_or("");
  host->strip_ = std::make_unique<OriginStrip>(parent, host->rules_, detail::back_button_label(product),
                                               [raw] { (void)raw->navigate(raw->start_url_); });
  host->strip_->on_leave([raw](bool backwards) {
    if (raw->controller_) raw->controller_->MoveFocus(backwards ? kMoveFocusPrevious : kMoveFocusNext);
  });
  host->popups_ = std::make_unique<Wv2Popups>(parent, host->rules_, host->new_windows_, backend,
                                              [raw](const std::string& url) { raw->open_outside(url); });
  GetClientRect(parent, &host->client_);
  host->bounds_ = host->client_;
  if (HRESULT hr = host->create_environment(); FAILED(hr)) return std::unexpected(hr);
  return host;
}

void start_first_environment(const Context& context) {
  if (context.config.windows.empty()) return;
  const WindowConfig& first = context.config.windows.front();
  SystemRuntimeProbe probe;
  auto runtime = find_runtime(probe);
  if (!runtime) return;  // the window finds no runtime either, and says so
  auto early = std::make_shared<EarlyEnvironment>();
  early->dll_path = runtime->dll_path;
  early->folder = user_data_folder(first, &context, *runtime);
  early->arguments = browser_arguments(first, *runtime);
  std::weak_ptr<EarlyEnvironment> weak = early;
  auto* handler = EnvironmentCompleted::make([weak](HRESULT error, ICoreWebView2Environment* environment) {
    auto early = weak.lock();
    if (!early) return S_OK;  // no window wanted it: it goes unused
    early->answered = true;
    early->error = error;
    if (environment != nullptr) {
      environment->AddRef();
      early->environment = ComPtr<ICoreWebView2Environment>(environment);
    }
    if (early->taker) {
      auto taker = std::move(early->taker);
      early_environment().reset();
      taker(early->error, early->environment.get());
    }
    return S_OK;
  });
  ICoreWebView2EnvironmentOptions* options = environment_options(early->arguments);
  HRESULT hr = wv2::create_environment(*runtime, early->folder, options, handler);
  if (options != nullptr) options->Release();
  handler->Release();
  if (SUCCEEDED(hr)) early_environment() = std::move(early);
}

HRESULT WebViewHost::create_environment() {
  std::weak_ptr<bool> alive = alive_;
  // The environment begun at the start, if it was begun with what this window needs: taken once.
  if (auto early = std::move(early_environment())) {
    if (early->dll_path == runtime_.dll_path && early->folder == user_data_folder_ &&
        early->arguments == browser_arguments_) {
      if (early->answered) {
        on_environment(early->error, early->environment.get());
      } else {
        early->taker = [this, alive](HRESULT error, ICoreWebView2Environment* environment) {
          if (!alive.expired()) on_environment(error, environment);
        };
        early_environment() = std::move(early);
      }
      return S_OK;
    }
    // Begun for other options, it goes; should the runtime still refuse this folder's second set of
    // options for a moment, the start is tried once more (start_failed).
  }
  auto* handler =
      EnvironmentCompleted::make([this, alive](HRESULT error, ICoreWebView2Environment* environment) {
        if (alive.expired()) return S_OK;
        on_environment(error, environment);
        return S_OK;
      });
  ICoreWebView2EnvironmentOptions* options = environment_options(browser_arguments_);
  HRESULT hr = wv2::create_environment(runtime_, user_data_folder_, options, handler);
  if (options != nullptr) options->Release();
  handler->Release();
  return hr;
}

void WebViewHost::start_failed(const char* what, HRESULT error) {
  // Tried once more, as the engine's documentation advises for a failed creation (a browser
  // process that was still shutting down, a profile folder another instance held a moment ago).
  if (!retried_start_) {
    retried_start_ = true;
    controller_.reset();
    view_.reset();
    std::weak_ptr<bool> alive = alive_;
    backend_->post([this, alive] {
      if (!alive.expired() && FAILED(create_environment()))
        start_failed("the web view could not be started", E_FAIL);
    });
    return;
  }
  // No blank, captionless window is left behind: it goes, the user is told, the program ends as a
  // failed start does.
  char code[16];
  std::snprintf(code, sizeof(code), "0x%08lx", static_cast<unsigned long>(error));
  const std::string line = std::string(what) + " (" + code + ")";
  log::write("error: " + line);
  ShowWindow(parent_, SW_HIDE);
  std::string text = line;
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  // Not from inside the runtime's completion handler (a modal loop there would run under the
  // runtime's call): from the message loop, once the handler has returned.
  const std::wstring shown = widen(text + ".");
  backend_->post([shown] {
    show_error_dialog(nullptr, shown);
    ExitProcess(101);
  });
}

void WebViewHost::on_environment(HRESULT error, ICoreWebView2Environment* environment) {
  if (FAILED(error) || environment == nullptr) {
    start_failed("the web view's environment could not be created", FAILED(error) ? error : E_POINTER);
    return;
  }
  environment->AddRef();
  environment_ = ComPtr<ICoreWebView2Environment>(environment);
  std::weak_ptr<bool> alive = alive_;
  auto* handler = ControllerCompleted::make([this, alive](HRESULT e, ICoreWebView2Controller* controller) {
    if (alive.expired()) return S_OK;
    on_controller(e, controller);
    return S_OK;
  });
  // Refused at once, the handler is never called: the start fails (and is tried once more) here.
  const HRESULT hr = environment->CreateCoreWebView2Controller(parent_, handler);
  handler->Release();
  if (FAILED(hr)) start_failed("the web view could not be created", hr);
}

void WebViewHost::on_controller(HRESULT error, ICoreWebView2Controller* controller) {
  if (FAILED(error) || controller == nullptr) {
    start_failed("the web view could not be created", FAILED(error) ? error : E_POINTER);
    return;
  }
  controller->AddRef();
  controller_ = ComPtr<ICoreWebView2Controller>(controller);
  if (HRESULT hr = controller->get_CoreWebView2(view_.put()); FAILED(hr) || !view_) {
    start_failed("the web view could not be created", FAILED(hr) ? hr : E_POINTER);
    return;
  }

  system_drag_regions_ = {};  // decided anew for each web view (one made after a crash too)
  background_given_.reset();
  ComPtr<ICoreWebView2Settings> settings;
  if (SUCCEEDED(view_->get_Settings(settings.put())) && settings) {
    settings->put_IsScriptEnabled(config_.javascript_disabled ? FALSE : TRUE);
    settings->put_IsWebMessageEnabled(TRUE);
    settings->put_AreHostObjectsAllowed(FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
#ifdef NDEBUG
    const bool devtools_default = false;
#else
    const bool devtools_default = true;
#endif
    devtools_ = config_.devtools.value_or(devtools_default);
    settings->put_AreDevToolsEnabled(devtools_ ? TRUE : FALSE);
    settings->put_IsZoomControlEnabled(config_.zoom_hotkeys_enabled ? TRUE : FALSE);
    // With a page of the program's own for a failed load, the engine's error page never shows.
    if (!fallback_page_.empty()) settings->put_IsBuiltInErrorPageEnabled(FALSE);
    ComPtr<ICoreWebView2Settings4> settings4;
    if (SUCCEEDED(settings->QueryInterface(kIidSettings4, reinterpret_cast<void**>(settings4.put()))) &&
        settings4) {
      settings4->put_IsGeneralAutofillEnabled(config_.general_autofill_enabled ? TRUE : FALSE);
      if (config_.user_agent) settings4->put_UserAgent(widen(*config_.user_agent).c_str());
    }
    // As a chat client's: the browser's own keys off (no find, print, zoom or history keys over the
    // chat; reload and the developer tools are the program's, in watch_keys), no swipe back and
    // forth in a single-page client, and the reputation check of downloads and pages kept on.
    ComPtr<ICoreWebView2Settings3> settings3;
    if (SUCCEEDED(settings->QueryInterface(kIidSettings3, reinterpret_cast<void**>(settings3.put()))) &&
        settings3)
      settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    ComPtr<ICoreWebView2Settings6> settings6;
    if (SUCCEEDED(settings->QueryInterface(kIidSettings6, reinterpret_cast<void**>(settings6.put()))) &&
        settings6)
      settings6->put_IsSwipeNavigationEnabled(FALSE);
    ComPtr<ICoreWebView2Settings8> settings8;
    if (SUCCEEDED(settings->QueryInterface(kIidSettings8, reinterpret_cast<void**>(settings8.put()))) &&
        settings8)
      settings8->put_IsReputationCheckingRequired(TRUE);
    // A frameless window's drag regions (the header's) become its caption where the runtime can
    // make them so: touch and pen move the window, a right-click shows the system menu, a double
    // click maximises, as on any title bar. Older runtimes keep the page scripts' own drag.
    if (!config_.decorations) {
      ComPtr<ICoreWebView2Settings9> settings9;
      if (SUCCEEDED(settings->QueryInterface(kIidSettings9, reinterpret_cast<void**>(settings9.put()))) &&
          settings9 && SUCCEEDED(settings9->put_IsNonClientRegionSupportEnabled(TRUE))) {
        system_drag_regions_ = std::move(settings9);
        page_drag_regions_ = true;
      }
    }
  }
  paint_background("");

  // The engine's events, each handed to its member while this host lives.
  subscribe<WebMessageReceived>(&ICoreWebView2::add_WebMessageReceived, &WebViewHost::on_message,
                                "the page's calls");
  subscribe<NewWindowRequested>(&ICoreWebView2::add_NewWindowRequested, &WebViewHost::on_new_window,
                                "new windows");
  subscribe<PermissionRequested>(&ICoreWebView2::add_PermissionRequested, &WebViewHost::on_permission,
                                 "permission requests");
  subscribe<NavigationStarting>(&ICoreWebView2::add_NavigationStarting, &WebViewHost::on_navigation_starting,
                                "navigations");
  subscribe<NavigationStarting>(&ICoreWebView2::add_FrameNavigationStarting,
                                &WebViewHost::on_frame_navigation_starting, "frames' navigations");
  subscribe<ProcessFailed>(&ICoreWebView2::add_ProcessFailed, &WebViewHost::on_process_failed,
                           "process failures");
  subscribe<NavigationCompleted>(&ICoreWebView2::add_NavigationCompleted,
                                 &WebViewHost::on_navigation_completed, "completed navigations");
  subscribe<DocumentTitleChanged>(&ICoreWebView2::add_DocumentTitleChanged, &WebViewHost::on_title_changed,
                                  "title changes");
  subscribe<ContentLoading>(&ICoreWebView2::add_ContentLoading, &WebViewHost::on_content_loading,
                            "new documents");
  if (title_bar_) {
    subscribe<ContainsFullScreenElementChanged>(&ICoreWebView2::add_ContainsFullScreenElementChanged,
                                                &WebViewHost::on_fullscreen_changed, "full-screen changes");
  }
  // The local origin is answered by the program, never by the network.
  subscribe<WebResourceRequested>(&ICoreWebView2::add_WebResourceRequested,
                                  &WebViewHost::on_resource_requested, "the local origin's requests");
  view_->AddWebResourceRequestedFilter(widen(rules_.local_scheme + "://" + rules_.local_host + "/*").c_str(),
                                       kWebResourceContextAll);
  watch_notifications();
  watch_context_menu();
  watch_downloads();
  watch_dialogs(settings.get());
  watch_external_schemes();
  watch_keys(controller);

  controller->put_Bounds(bounds_);
  tell_presence(controller, view_.get(), visible_);
  // Typing reaches the page without a click first; the frame's edges go back above the engine's
  // window, which has just been made.
  if (GetForegroundWindow() == parent_) controller->MoveFocus(kMoveFocusProgrammatic);
  PostMessageW(parent_, kLayoutMessage, 0, 0);

  // The first page is loaded only once every script is in force.
  std::vector<std::wstring> scripts;
  if (system_drag_regions_) {
    scripts.push_back(
        top_frame_only(detail::only_in_own_origins(rules_, page::system_drag_regions_script())));
  }
  scripts.insert(scripts.end(), scripts_.begin(), scripts_.end());
  scripts_pending_ = scripts.size();
  if (scripts_pending_ == 0) {
    script_added();
    return;
  }
  ++scripts_pending_;  // held until every script has been handed over
  std::weak_ptr<bool> alive = alive_;
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    // Without the script that tells the page scripts, the system's caption would come on top of
    // theirs (a double click maximised and restored at once): the setting goes back off, in time
    // for the first navigation, which waits for every script.
    const bool tells_of_drag_regions = system_drag_regions_ && i == 0;
    auto* added = AddScriptCompleted::make([this, alive, tells_of_drag_regions](HRESULT error, LPCWSTR) {
      if (alive.expired()) return S_OK;
      if (tells_of_drag_regions && FAILED(error)) stop_system_drag_regions();
      script_added();
      return S_OK;
    });
    if (FAILED(view_->AddScriptToExecuteOnDocumentCreated(scripts[i].c_str(), added))) {
      if (tells_of_drag_regions) stop_system_drag_regions();
      script_added();
    }
    added->Release();
  }
  script_added();
}

void WebViewHost::watch_keys(ICoreWebView2Controller* controller) {
  // With the focus in the page the engine keeps Alt+Space to itself, so the system menu (on a
  // frameless window the keyboard's only way to move and size it) never opens; it is opened here.
  std::weak_ptr<bool> alive = alive_;
  HWND parent = parent_;
  auto* keys = AcceleratorKeyPressed::make(
      [this, alive, parent](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
        KeyEventKind kind = -1;
        UINT key = 0;
        if (alive.expired() || FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key)))
          return S_OK;
        if (kind == kSystemKeyDown && key == VK_SPACE) {
          args->put_Handled(TRUE);
          PostMessageW(parent, WM_SYSCOMMAND, SC_KEYMENU, ' ');
          return S_OK;
        }
        if (kind != kKeyDown) return S_OK;
        // The browser's keys are off: reload (F5, Ctrl+R, and the same with Shift or Ctrl+F5),
        // F6 and, where they are on, the developer tools (F12, Ctrl+Shift+I) are the program's.
        const bool control = GetKeyState(VK_CONTROL) < 0;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        const bool other = GetKeyState(VK_MENU) < 0 || GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0;
        const detail::PageKey page_key = key == VK_F5   ? detail::PageKey::f5
                                         : key == VK_F6 ? detail::PageKey::f6
                                         : key == 'R'   ? detail::PageKey::r
                                                        : detail::PageKey::other;
        const detail::KeyAction action = detail::page_key_action(page_key, control, shift, other);
        if (action == detail::KeyAction::switch_focus) {
          // To the program's bar while it shows; otherwise the key is the page's.
          if (title_bar_ && title_bar_->take_focus()) args->put_Handled(TRUE);
        } else if (action != detail::KeyAction::none) {
          args->put_Handled(TRUE);
          // The runtime's Reload is the only one the program has: a reload that bypasses the cache
          // reloads as F5 does.
          log::write(
              action == detail::KeyAction::reload_bypassing_cache
                  ? "shell: reloading the window's page (a key of the user's; the runtime keeps its cache)"
                  : "shell: reloading the window's page (a key of the user's)");
          if (view_) view_->Reload();
        } else if (devtools_ && (key == VK_F12 || (control && shift && key == 'I'))) {
          args->put_Handled(TRUE);
          if (view_) view_->OpenDevToolsWindow();
        }
        return S_OK;
      });
  EventToken token{};
  if (FAILED(controller->add_AcceleratorKeyPressed(keys, &token)))
    log::write("shell: the web view does not tell of its keys; Alt+Space opens no system menu from the page");
  keys->Release();
  // Tab past the page's last control goes on to the program's bar while it shows, to its first
  // button (Shift+Tab before the page's first control: to its last), or to the strip's button
  // while the strip shows (and from there back into the page: the bar's and the strip's doing).
  auto* focus = MoveFocusRequested::make(
      [this, alive](ICoreWebView2Controller*, ICoreWebView2MoveFocusRequestedEventArgs* args) {
        MoveFocusReason reason = kMoveFocusProgrammatic;
        if (alive.expired() || FAILED(args->get_Reason(&reason)) || reason == kMoveFocusProgrammatic) return S_OK;
        if (title_bar_ && title_bar_->take_focus(reason == kMoveFocusPrevious)) {
          args->put_Handled(TRUE);
        } else if (strip_ && strip_->take_focus()) {
          args->put_Handled(TRUE);
        }
        return S_OK;
      });
  handler_taken(controller->add_MoveFocusRequested(focus, &token), "focus leaving the page");
  focus->Release();
}

void WebViewHost::stop_system_drag_regions() {
  if (!system_drag_regions_) return;
  system_drag_regions_->put_IsNonClientRegionSupportEnabled(FALSE);
  system_drag_regions_ = {};
  log::write("shell: the page scripts could not be told that the system moves the window; they do it");
}

void WebViewHost::script_added() {
  if (scripts_pending_ > 0) --scripts_pending_;
  if (scripts_pending_ > 0 || ready_ || !view_) return;
  ready_ = true;
  // Every navigation asked for meanwhile goes in order (a later one supersedes an earlier one in
  // the engine); a web view made anew after a crash goes back to the last address.
  if (pending_urls_.empty() && !current_url_.empty()) pending_urls_.push_back(current_url_);
  for (const std::wstring& url : pending_urls_) {
    if (!is_fallback_document(narrow(url.c_str()))) current_url_ = url;  // the program's page is no address to go back to
    program_navigates(url);
  }
  pending_urls_.clear();
}

void WebViewHost::on_process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
  ProcessFailedKind kind = -1;
  args->get_ProcessFailedKind(&kind);
  // The page's document lives on (a process of the engine's own, or of a frame, or a renderer
  // that hangs): nothing of it is forgotten.
  if (kind != kBrowserProcessExited && kind != kRenderProcessExited) return;
  // It keeps failing when it fails again within 5 s of the last recovery (a reload, a new web
  // view, a try of the start address): then the program's page says so, and the start address
  // is tried after 2 s, then twice as long each time, up to a minute.
  const ULONGLONG now = GetTickCount64();
  const bool crash_loop = last_recovery_ != 0 && now - last_recovery_ < 5000;
  if (!crash_loop) crash_delay_s_ = 0;
  last_recovery_ = now;
  // The document is gone with its process: whatever comes next is a new one.
  showing_fallback_ = false;
  events_->document_committed();
  if (kind == kBrowserProcessExited) {
    // The web view is gone with its browser process (and the popups' with it): a new one is made.
    if (popups_) popups_->committed(view_.get());
    drop_notification();
    controller_.reset();
    view_.reset();
    ready_ = false;
    std::weak_ptr<bool> alive = alive_;
    backend_->post([this, alive] {
      if (!alive.expired()) create_environment();
    });
  } else if (!crash_loop && view_) {
    view_->Reload();
  }
  if (!crash_loop) return;
  log::write(kind == kBrowserProcessExited ? "shell: the web view's browser process ended again"
                                           : "shell: the page's process ended again");
  // (Without a page of the program's, a web view that keeps failing stays as it is.)
  if (fallback_page_.empty()) return;
  show_fallback("crashed", crash_delay_s_);
  crash_delay_s_ = retry_delay_s_;
}

void WebViewHost::fit(const RECT& client) {
  client_ = client;
  // The program's bar on top, the strip below it (at most one of them shows: the bar over the
  // window's own documents, the strip over others), the page in the rest.
  const RECT below_bar = title_bar_ ? title_bar_->place(client) : client;
  bounds_ = strip_ ? strip_->place(below_bar) : below_bar;
  if (controller_) controller_->put_Bounds(bounds_);
}

void WebViewHost::paint_background(const std::string& committed_url) {
  if (!controller_ || (!config_.background_color && !config_.transparent)) return;  // the engine's own
  ComPtr<ICoreWebView2Controller2> controller2;
  if (FAILED(controller_->QueryInterface(kIidController2, reinterpret_cast<void**>(controller2.put()))) ||
      !controller2)
    return;
  Color color{0, 0, 0, 0};
  if (!config_.transparent) {
    if (detail::page_background(rules_, committed_url) == detail::PageBackground::engine_white) {
      color = {255, 255, 255, 255};
    } else {
      // The engine takes a fully opaque or fully transparent colour only.
      color = {static_cast<BYTE>(config_.background_color->a == 0 ? 0 : 255), config_.background_color->r,
               config_.background_color->g, config_.background_color->b};
    }
  } else if (!committed_url.empty()) {
    return;  // transparent throughout: given once
  }
  const std::uint32_t packed = (std::uint32_t{color.a} << 24) | (std::uint32_t{color.r} << 16) |
                               (std::uint32_t{color.g} << 8) | color.b;
  if (background_given_ == packed) return;  // told on a change only
  background_given_ = packed;
  controller2->put_DefaultBackgroundColor(color);
}

bool WebViewHost::header_report(const std::string& text, const std::string& source) {
  static constexpr std::string_view kPrefix = "{\"__shellHeader\":";
  if (text.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  // Only the shell's script has this window's token; a report without it is the page's own.
  const auto report = nlohmann::json::parse(text, nullptr, false);
  const bool ours = !header_token_.empty() && report.is_object() && report.contains("token") &&
                    report.contains("__shellHeader") &&
                    report["token"].is_string() && report["token"].get<std::string>() == header_token_ &&
                    report["__shellHeader"].is_boolean() && detail::is_home_or_local(rules_, source);
  if (!ours) {
    detail::page_log("shell: dropped a report of the page's header that the shell's script did not send");
    return true;
  }
  if (title_bar_) title_bar_->header(report["__shellHeader"].get<bool>());
  return true;
}

void WebViewHost::on_fullscreen_changed(IUnknown*) {
  BOOL contains = FALSE;
  if (!view_ || FAILED(view_->get_ContainsFullScreenElement(&contains))) return;
  if (title_bar_) title_bar_->fullscreen(contains != FALSE);
}

void WebViewHost::title_changed() {
  if (title_bar_) title_bar_->title_changed();
}

void WebViewHost::set_visible(bool visible) {
  // Told on a change only: every resize of a shown window says "shown" again.
  if (visible == visible_) return;
  visible_ = visible;
  tell_presence(controller_.get(), view_.get(), visible);
}

void WebViewHost::parent_moved() {
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

bool WebViewHost::focus() {
  return controller_ && SUCCEEDED(controller_->MoveFocus(kMoveFocusProgrammatic));
}

Result<> WebViewHost::navigate(const std::string& url) {
  if (!ready_ || !view_) {
    pending_urls_.push_back(widen(url));  // goes when the web view is ready
    return {};
  }
  current_url_ = widen(url);
  HRESULT hr = program_navigates(current_url_);
  if (FAILED(hr)) return fail("navigation failed (0x" + std::to_string(static_cast<unsigned long>(hr)) + ")");
  return {};
}

Result<> WebViewHost::post_json(const std::string& json) {
  if (!view_) return fail("the web view is not ready");
  nlohmann::json message{{"__shellEvent", json}};
  view_->PostWebMessageAsJson(
      widen(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)).c_str());
  return {};
}

Result<> WebViewHost::open_devtools() {
  if (!view_) return fail("the web view is not ready");
  view_->OpenDevToolsWindow();
  return {};
}

WebViewHost::~WebViewHost() {
  *alive_ = false;
  popups_.reset();  // the popups close with the main window, before its web view
  cancel_retry();
  environment_.reset();
  stop_watching_network();
  view_.reset();
  if (controller_) controller_->Close();
  controller_.reset();
}

}  // namespace shell::platform::win32
