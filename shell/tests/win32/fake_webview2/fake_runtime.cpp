// FakeWebView2: a stand-in for the WebView2 runtime's EmbeddedBrowserWebView.dll, for tests under
// Wine, where the real runtime cannot run. It exports the environment-creation entry point our
// loader calls and answers with fake environment, controller, web view and settings objects that
// log what the program asks of them. Once the program has navigated, it plays a scenario (a file
// of steps) as the page would: page calls through the web-message handler, new-window and
// permission requests, a browser-process crash, a failed load, title changes. Navigations go as
// the engine's do: starting, then (unless cancelled, or hanging while "offline") the commit of the
// new document and the completion; requests at the program's resource filter are answered by the
// program's handler, and what it answers is logged. Like the engine's, its
// web view has a window of its own over the whole client area, which takes presses as its own and
// tells its parent nothing of its creation. The frame's presses that start the system's move or
// sizing are logged (and go no further: no modal loop starts). It also stands in
// for the taskbar (the shell's list of taskbar buttons) and logs the overlay icons it is given.
// The log and the scenario are files named by the environment variables FAKE_WEBVIEW2_LOG and
// FAKE_WEBVIEW2_SCENARIO.
//
// What of the documented runtime it does as the runtime does: an event calls every handler added
// for it, in order (each add_ has a token of its own, remove_ takes one away); a permission's
// answer is kept in the profile (the program's user data folder, across runs) unless the program
// sets SavesInProfile FALSE, and a kept answer is given without the event; a failed top-level
// load with no response replaces the document with the engine's error page (blank when the
// program turned that page off), but a download's abort and a cancel; the main renderer's exit
// replaces the document with an error page, and Reload loads it anew; a renderer that hangs is told
// of again and again; put_NewWindow refuses a view of another environment, or one that has
// navigated; with the focus in the page the engine keeps Alt+Space to itself (the system menu does
// not open) and tells the controller's AcceleratorKeyPressed handlers of it, and Tab out of the
// page to MoveFocusRequested; the context menu's default items (named as the runtime names them)
// go to ContextMenuRequested, which may edit them, and the program's own items tell it when
// picked; a download's event reads Cancel, Handled and ResultFilePath when it completes (at once
// or through its deferral), the file is written where the path says, and the runtime's flyout
// shows in the corner the program set unless Handled; a navigation of the top frame to a scheme the
// system hands to another program raises LaunchingExternalUriScheme (ICoreWebView2_18) after
// NavigationStarting, with the initiating origin and the gesture, but not for a frame of another
// origin without a gesture (refused with no event), shows the runtime's own question unless the
// program cancels, and ends in a navigation aborted (the document stays); script dialogs are the
// runtime's own until the program turns AreDefaultScriptDialogsEnabled off, and only then raise
// ScriptDialogOpening, where not calling Accept answers as dismissed. The dialog event's interfaces
// (IIDs, slots, the kinds' numbers, that it is raised only with the runtime's own dialogs off) come
// from the public documentation, not from the facts the other declarations were checked against.
// A page's element in full screen tells the ContainsFullScreenElementChanged handlers, and
// get_ContainsFullScreenElement answers what the scenario last said; web messages come from the
// top document only, with its address as their source.
// What it cannot do as the runtime does: draw anything (its page is an empty window); run the
// page's scripts (what the shell's header script would report is the scenario's `header` step); keep its windows in another process (the engine's windows here are the
// program's own, so capture, focus and keys route otherwise: Alt+F4 and Tab inside the page are
// not modelled); share an environment between two programs on one profile; set or read an
// AppUserModelID under Wine (it reads back as none); a notification area or taskbar that refuses;
// the engine's own question for a permission it is left to ask; a download's bytes (only counts),
// or one with no navigation events at all other than as its scenario step says; which address a
// frame's script dialog reports (its own or the top document's: the fake gives what the step says).
//
// Scenario lines (tab-separated):
//   call  <source URL>  <command>  <JSON payload>  <key: valid|none>   (source "@": the
//         document committed now)
//   bomb  <source URL>  <depth>  <key: valid|none>      arguments nested that deep
//   flood  <source URL>  <count>                        calls without the key, long names with escapes
//   navigate_start  <URI>  <user 0|1>  <redirect 0|1>   a top-level navigation starts; logs if cancelled
//   frame_navigate  <URI>                               a subframe's navigation starts; logs if cancelled
//   new_window  <URI>  [<user 0|1>, default 1]  [<features: - none, or <w>x<h>: a size, every
//               bar off>]  [<the asking frame's address; without it the request has no frame info>]
//               The program may take the request's deferral, and hand over a web view of its own
//               (put_NewWindow): logged with its scripts, its message handler and its window; the
//               view then loads <URI> (a popup's view). The last such view is "the popup":
//   popup_navigate  <URI>        a top-level navigation of the popup starts; logs if cancelled
//   popup_close                  the popup's page calls window.close()
//   popup_new_window  ...        a new-window request of the popup's page, as new_window's
//   popup_title  <text>          the popup's document title becomes <text>
//   popups                       logs the program's popup windows: count, then each one's frame,
//                                owner, title, strip, visibility and small icon
//   permission  <URI>  <kind number>   (answered from the profile when an answer was kept)
//   answer  yes|no  [<title>]    the user answers the program's question (a box of that title,
//                                by default Permission)
//   crash  <kind number>         (kind 1: the document becomes an error page; kind 2: told again
//                                twice, 0.6 s apart)
//   fail  <web error status>  [<HTTP status>]   the last top-level navigation fails (with a
//                                response: its document commits first; without one, the engine's
//                                error document does, but for status 9 and 14)
//   document                     logs what the window shows: "document <source> page", or
//                                "error page", or "blank" (the error page, turned off)
//   tab_out  [back]              Tab past the page's last control (Shift+Tab before its first):
//                                the controller's MoveFocusRequested handlers are told; logs
//                                where the focus is
//   tab_key  [back]              Tab (Shift+Tab) on the window that has the keyboard focus
//   key_on_focus  <virtual-key code>   that key goes down on the window that has the focus
//   focus                        logs the class and text of the window that has the focus
//   key  <virtual-key code>  [ctrl|shift|ctrl+shift]   that key goes down with the focus in the
//                                page (the modifiers held): the controller's key handlers are
//                                told; logs whether one took it
//   header  <0|1>  [forged]      the shell's header script reports from the document committed
//                                now, as its post does (one string through the web messages,
//                                with the token the program put into the script); "forged": the
//                                same without the token, as a page's own script could post it.
//                                The fake runs no script: the scenario says what the page shows
//   fullscreen  <0|1>            an element of the page enters (leaves) full screen: the
//                                ContainsFullScreenElementChanged handlers are told
//   bar                          logs the program's own title bar: shown, hidden or none, its
//                                height, its buttons (text, tab stop, tooltip) and the page's part
//   click_bar  <button text|title>   a press and release, as input, in the middle of that button
//                                of the bar; "title": a press on the bar beside the title, held
//                                until "release"
//   download_link  <URI>  <name>  <user 0|1>  [<total bytes>]   a top-level navigation that
//                                becomes a download (aborted, no document), saved as <name> in the
//                                user's download folder unless the program says otherwise; logs
//                                what was saved, and where the flyout showed
//   download_frame  <URI>  <name>  <user 0|1>   the same from a frame's navigation
//   download_blob  <URI>  <name>   a download with no navigation before it
//   download_receive  <bytes>    the last download receives that much more
//   context_menu  page|link|image|editable  [<link URI>]   a right-click there: the engine's
//                                default items (Inspect while the developer tools are on) go to
//                                the program's handlers; logs the menu the engine would show
//   context_pick  <label>        the user picks the program's own item of that label in it
//   alt_space                    Alt+Space with the focus in the page: the controller's key
//                                handlers are told; logs whether one took it
//   fail_error_page  <web error status>   the same, with no response, after the engine's error
//                                document for it has committed (ContentLoading with IsErrorPage)
//   offline / online             top-level loads of web addresses hang (until a `fail`) / commit
//                                (FAKE_WEBVIEW2_NETWORK=down starts offline)
//   title  <text>                the document's title becomes <text>
//   fetch  <URI>                 the page asks for a resource at <URI>: the program's handler is
//                                asked whatever its filter (the program's own check of the origin
//                                stands alone); logs the status, headers and body (in hex)
//   sleep  <ms>                  the steps after it come that much later
//   press_at  <x>  <y>           the primary button goes down there (client coordinates), as input
//   press_from  <anchor>  <dx>  <dy>   the same, at a point of the client rectangle's rim moved by
//                                dx, dy (which may leave the client area): anchor l, r, t, b (a
//                                side's middle) or tl, tr, bl, br (a corner), where the left and
//                                top sides are 0 and the right and bottom ones the client's width
//                                and height (the first pixel outside)
//   release                      and up again
//   question_close  <URI>        a microphone request; while its question is open the window is
//                                asked to close, then the question is answered yes
//   external  <URI>  <initiating origin, - for none>  <user 0|1>   a navigation of the top frame
//                                to another program's scheme that a document of that origin began
//                                (a navigate_start to such a scheme does the same, from the top
//                                document's origin); logs what came of the launch
//   dialog  <URI>  <kind 0-3>  <message>  [<default text>]   the document at <URI> raises a
//                                script dialog (alert, confirm, prompt, before leaving); logs its
//                                answer once the event has returned or its deferral completed
//   dialog_box  <title>  [<button label>  [<text>]]   the program's box of that title, as a user
//                                finds it: logs its owner, whether the main window is still usable,
//                                its texts and buttons; types <text> into its text field and
//                                presses the button
// FAKE_WEBVIEW2_FAIL=environment:<n> or controller:<n> makes that creation step fail the first n
// times (with ERROR_INVALID_STATE); new-window:<n> makes put_NewWindow refuse the first n views
// (E_INVALIDARG); controller-call:<n> makes CreateCoreWebView2Controller itself fail (E_FAIL, its
// handler never called); drag-script:<n> makes the adding of the script that tells of
// the system's drag regions fail (E_FAIL to its completion handler); script-dialog:<n> makes
// add_ScriptDialogOpening refuse the program's handler (E_FAIL).
// FAKE_WEBVIEW2_INTERFACES=base: the web views answer no later interface (an older runtime's);
// otherwise they answer ICoreWebView2_18 (other programs' schemes), ICoreWebView2_19 and log the memory
// target they are given, and ICoreWebView2_24, which tells of the page's notifications, and the settings
// answer up to ICoreWebView2Settings9 and log the drag regions' setting. The controller's MoveFocus fails
// with E_INVALIDARG while the parent window is minimised, as the engine's does.
//   taskbar_button_created   the taskbar tells the parent window it has made its button
//   dpi  <dpi>                   the parent window is told its DPI is now <dpi>; logs its icons then
//   iconic            logs whether the parent window is minimised
//   zoomed            logs whether the parent window is maximised
//   window            logs the parent window's title, size of its big icon, and frame styles,
//                     then its rectangle, its client rectangle (on the screen) and the work area
//   notify  <sender origin>  <title>  <body>   the page makes a notification (the n-th of the run:
//                     "notification <n>"); logs whether the program took it (Handled) and what it
//                     reports of it. A runtime without ICoreWebView2_24 (or a program that did not
//                     subscribe) logs "notification <n> unheard"
//   notification_close  [<n>, default: the last]   the page closes notification n (close())
//   balloon  click|timeout|hide  [<icon>, default: the number of notifications taken so far]
//                     the notification area tells the program's window (the class and message
//                     the program registers for it) of its balloon, with the icon number in the
//                     high word, as NOTIFYICON_VERSION_4 does; the program numbers its icons
//                     1, 2, ... in the order it takes notifications. A click logs, once the
//                     program has handled it, the foreground window and whether the main window
//                     is minimised. Whether Wine's notification area shows anything plays no part.
//   ---               the steps after it are played by the next web view (after a crash)
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/win32_notification_balloon.hpp"
#include "platform/win32/wv2_handler.hpp"
#include "stubs.hpp"

namespace fake_webview2 {
namespace {
// A subresource's request (COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER), unless a step says a document's.
constexpr WebResourceContext kOtherResource = 16;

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

// "<width>x<height>" of an icon's colour bitmap ("0x0" for none).
std::string icon_size(HICON icon) {
  ICONINFO info{};
  BITMAP bitmap{};
  if (icon != nullptr && GetIconInfo(icon, &info)) {
    GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
  return std::to_string(bitmap.bmWidth) + "x" + std::to_string(bitmap.bmHeight);
}

// Whether the creation step `what` is to fail this time (FAKE_WEBVIEW2_FAIL).
bool fails(const std::string& what) {
  static std::map<std::string, int> failed;
  const char* setting = std::getenv("FAKE_WEBVIEW2_FAIL");
  if (setting == nullptr) return false;
  const std::string text = setting;
  if (text.rfind(what + ":", 0) != 0) return false;
  const int times = std::atoi(text.c_str() + what.size() + 1);
  if (failed[what] >= times) return false;
  ++failed[what];
  log("fail " + what);
  return true;
}

using shell::platform::win32::wv2::ComObject;

// The handlers of one event, as the runtime keeps them: each add_ adds one (with a token of its
// own), remove_ takes that one away, and the event calls every handler in the order they were
// added. `x->Invoke(sender, args)` calls them all.
template <typename H>
class Handlers {
 public:
  HRESULT add(H* handler, EventToken* token) {
    handler->AddRef();
    token->value = ++next_;
    list_.push_back({next_, handler});
    return S_OK;
  }
  HRESULT remove(EventToken token) {
    for (auto it = list_.begin(); it != list_.end(); ++it) {
      if (it->first == token.value) {
        it->second->Release();
        list_.erase(it);
        return S_OK;
      }
    }
    return S_OK;
  }
  void clear() {
    for (auto& [token, handler] : list_) handler->Release();
    list_.clear();
  }
  [[nodiscard]] std::size_t size() const { return list_.size(); }
  const Handlers* operator->() const { return this; }
  template <typename Sender, typename Args>
  void Invoke(Sender* sender, Args* args) const {
    std::vector<H*> now;
    for (const auto& entry : list_) {
      entry.second->AddRef();
      now.push_back(entry.second);
    }
    for (H* handler : now) {
      handler->Invoke(sender, args);
      handler->Release();
    }
  }
  template <typename Sender>
  void Invoke(Sender* sender, std::nullptr_t) const {
    Invoke(sender, static_cast<IUnknown*>(nullptr));
  }
  friend bool operator==(const Handlers& h, std::nullptr_t) { return h.list_.empty(); }
  friend bool operator!=(const Handlers& h, std::nullptr_t) { return !h.list_.empty(); }

 private:
  std::vector<std::pair<std::int64_t, H*>> list_;
  std::int64_t next_ = 0;
};

// The profile folder the program gave the runtime (its user data folder).
std::string& profile_folder() {
  static std::string folder;
  return folder;
}

// "scheme://host[:port]" of an address.
std::string origin_of(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const auto end = url.find('/', scheme + 3);
  return end == std::string::npos ? url : url.substr(0, end);
}

// The permission answers the runtime keeps in the profile (as its own does, across runs): lines of
// "<origin> <kind> <state>" in a file of the profile folder.
std::string saved_permissions_path() {
  return profile_folder() + "\\FakeWebView2 permissions.txt";
}
int saved_permission(const std::string& origin, int kind) {
  std::ifstream file(widen(saved_permissions_path()).c_str());
  int state = -1;
  std::string o;
  int k = 0;
  int st = 0;
  while (file >> o >> k >> st) {
    if (o == origin && k == kind) state = st;
  }
  return state;
}
void save_permission(const std::string& origin, int kind, int state) {
  CreateDirectoryW(widen(profile_folder()).c_str(), nullptr);
  std::ofstream file(widen(saved_permissions_path()).c_str(), std::ios::app);
  file << origin << " " << kind << " " << state << "\n";
}

// A JSON string literal of `text`.
std::string quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Whether the objects answer their later interfaces (the web view's memory target, the settings'
// drag regions), as a runtime of 2024 on does; FAKE_WEBVIEW2_INTERFACES=base makes them an older
// runtime's.
bool has_later_interfaces() {
  const char* setting = std::getenv("FAKE_WEBVIEW2_INTERFACES");
  return setting == nullptr || std::string(setting) != "base";
}

class FakeSettings final : public ComObject<StubSettings9<>, kIidSettings> {
 public:
  // `error_page`: whether the view shows the engine's error page (TRUE unless turned off).
  FakeSettings(std::shared_ptr<bool> error_page, std::shared_ptr<bool> devtools,
               std::shared_ptr<bool> default_dialogs)
      : error_page_(std::move(error_page)),
        devtools_(std::move(devtools)),
        default_dialogs_(std::move(default_dialogs)) {}
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL v) override {
    *default_dialogs_ = v != FALSE;
    return note("AreDefaultScriptDialogsEnabled", v);
  }
  // The later settings (up to the drag regions as caption) as a runtime of 2024 on has them; an
  // older runtime's (FAKE_WEBVIEW2_INTERFACES=base) has none.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, kIidSettings3) || IsEqualIID(iid, kIidSettings4) || IsEqualIID(iid, kIidSettings6) ||
        IsEqualIID(iid, kIidSettings8) || IsEqualIID(iid, kIidSettings9)) {
      if (!has_later_interfaces()) {
        *out = nullptr;
        return E_NOINTERFACE;
      }
      *out = static_cast<ICoreWebView2Settings9*>(this);
      AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL v) override {
    return note("IsNonClientRegionSupportEnabled", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL v) override { return note("IsScriptEnabled", v); }
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL v) override {
    return note("AreBrowserAcceleratorKeysEnabled", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL v) override {
    return note("IsGeneralAutofillEnabled", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL v) override {
    return note("IsSwipeNavigationEnabled", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsReputationCheckingRequired(BOOL v) override {
    return note("IsReputationCheckingRequired", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL v) override {
    return note("IsWebMessageEnabled", v);
  }
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL v) override {
    return note("AreHostObjectsAllowed", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL v) override { return note("IsStatusBarEnabled", v); }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL v) override {
    *devtools_ = v != FALSE;
    return note("AreDevToolsEnabled", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL v) override {
    return note("IsZoomControlEnabled", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL v) override {
    *error_page_ = v != FALSE;
    return note("IsBuiltInErrorPageEnabled", v);
  }

 private:
  std::shared_ptr<bool> error_page_;
  std::shared_ptr<bool> devtools_;
  std::shared_ptr<bool> default_dialogs_;
  static HRESULT note(const char* name, BOOL v) {
    log(std::string("setting ") + name + " " + (v ? "1" : "0"));
    return S_OK;
  }
};

// A string the page posted (what the bridge's transport sends).
class FakeMessageArgs final : public ComObject<StubWebMessageReceivedEventArgs<>, kIidArgs> {
 public:
  FakeMessageArgs(std::string source, std::string text)
      : source_(std::move(source)), text_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override {
    return *out = co_string(widen(source_)), S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* out) override {
    return *out = co_string(widen(quote(text_))), S_OK;
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override {
    return *out = co_string(widen(text_)), S_OK;
  }

 private:
  std::string source_, text_;
};

class FakeNavigationArgs final : public ComObject<StubNavigationStartingEventArgs<>, kIidArgs> {
 public:
  FakeNavigationArgs(std::string what, std::string uri, bool user, bool redirect, UINT64 id = 0)
      : what_(std::move(what)), uri_(std::move(uri)), user_(user), redirect_(redirect), id_(id) {}
  [[nodiscard]] bool cancelled() const { return cancel_ != FALSE; }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override { return *id = id_, S_OK; }
  ~FakeNavigationArgs() override { log(what_ + " " + uri_ + " cancel " + (cancel_ ? "1" : "0")); }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_string(widen(uri_)), S_OK; }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override { return *user = user_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirect) override { return *redirect = redirect_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override { return *cancel = cancel_, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override { return cancel_ = cancel, S_OK; }

 private:
  std::string what_, uri_;
  BOOL user_, redirect_;
  UINT64 id_;
  BOOL cancel_ = FALSE;
};

class FakeCompletedArgs final
    : public ComObject<StubNavigationCompletedEventArgs2<>, kIidNavigationCompletedEventArgs2> {
 public:
  FakeCompletedArgs(bool success, int status, int http, UINT64 id)
      : success_(success), status_(status), http_(http), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override { return *success = success_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(WebErrorStatus* status) override {
    return *status = status_, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override { return *id = id_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* http) override { return *http = http_, S_OK; }

 private:
  BOOL success_;
  int status_;
  int http_;
  UINT64 id_;
};

class FakeContentLoadingArgs final : public ComObject<StubContentLoadingEventArgs<>, kIidArgs> {
 public:
  FakeContentLoadingArgs(UINT64 id, bool error_page) : id_(id), error_page_(error_page) {}
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* error_page) override {
    return *error_page = error_page_, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override { return *id = id_, S_OK; }

 private:
  UINT64 id_;
  BOOL error_page_;
};

// What the program answered for a request at its filter: status, headers and the body's bytes.
class FakeResponse final : public ComObject<IUnknown, kIidArgs> {
 public:
  FakeResponse(IStream* content, int status, LPCWSTR headers) : status_(status), headers_(narrow(headers)) {
    for (std::size_t at; (at = headers_.find("\r\n")) != std::string::npos;) headers_.replace(at, 2, " | ");
    if (content == nullptr) return;
    char buffer[4096];
    ULONG got = 0;
    while (SUCCEEDED(content->Read(buffer, sizeof(buffer), &got)) && got > 0) body_.append(buffer, got);
  }
  int status_;
  std::string headers_, body_;
};

class FakeRequest final : public ComObject<StubWebResourceRequest<>, kIidArgs> {
 public:
  explicit FakeRequest(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_string(widen(uri_)), S_OK; }

 private:
  std::string uri_;
};

class FakeResourceArgs final : public ComObject<StubWebResourceRequestedEventArgs<>, kIidArgs> {
 public:
  FakeResourceArgs(std::string uri, WebResourceContext context)
      : request_(new FakeRequest(std::move(uri))), context_(context) {}
  ~FakeResourceArgs() override {
    request_->Release();
    if (response_ != nullptr) response_->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
    request_->AddRef();
    *out = request_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(IUnknown* response) override {
    response->AddRef();
    if (response_ != nullptr) response_->Release();
    response_ = static_cast<FakeResponse*>(response);
    return S_OK;
  }
  // What the request is for, as the runtime tells it (a document, a script, ...).
  HRESULT STDMETHODCALLTYPE get_ResourceContext(WebResourceContext* context) override {
    *context = context_;
    return S_OK;
  }
  FakeRequest* request_;
  FakeResponse* response_ = nullptr;
  WebResourceContext context_;
};

// Whether top-level loads of web addresses hang (the network is down).
bool& network_down() {
  static bool down = [] {
    const char* setting = std::getenv("FAKE_WEBVIEW2_NETWORK");
    return setting != nullptr && std::string(setting) == "down";
  }();
  return down;
}

// The taskbar's button list: logs the overlay icons it is given.
class FakeTaskbar final : public ITaskbarList3 {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_ITaskbarList || iid == IID_ITaskbarList2 ||
        iid == IID_ITaskbarList3) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND, ULONGLONG, ULONGLONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND, TBPFLAG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON icon, LPCWSTR description) override {
    log(icon == nullptr ? std::string("overlay none")
                        : "overlay " + icon_size(icon) + " " + narrow(description));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return S_OK; }

 private:
  std::atomic<ULONG> count_{1};
};

class FakeTaskbarFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }  // lives as long as the process
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* taskbar = new FakeTaskbar();
    const HRESULT hr = taskbar->QueryInterface(iid, out);
    taskbar->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// The features a sized window.open reports: its size, and every bar off.
class FakeWindowFeatures final : public ComObject<StubWindowFeatures<>, kIidWindowFeatures> {
 public:
  FakeWindowFeatures(UINT32 width, UINT32 height) : width_(width), height_(height) {}
  HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* value) override { return *value = TRUE, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Width(UINT32* value) override { return *value = width_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Height(UINT32* value) override { return *value = height_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayMenuBar(BOOL* value) override { return *value = FALSE, S_OK; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayStatus(BOOL* value) override { return *value = FALSE, S_OK; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayToolbar(BOOL* value) override { return *value = FALSE, S_OK; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayScrollBars(BOOL* value) override { return *value = TRUE, S_OK; }

 private:
  UINT32 width_, height_;
};

class FakeFrameInfo final : public ComObject<StubFrameInfo<>, kIidFrameInfo> {
 public:
  explicit FakeFrameInfo(std::string source) : source_(std::move(source)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override {
    return *out = co_string(widen(source_)), S_OK;
  }

 private:
  std::string source_;
};

class FakeWebView;
void handed_over(const std::string& uri, ICoreWebView2* view);
// Why the runtime refuses `view` as the new window of a request from `opener`'s page, or nothing.
std::string refusal(ICoreWebView2* view, const FakeWebView* opener);

class FakeNewWindowArgs final
    : public ComObject<StubNewWindowRequestedEventArgs3<>, kIidNewWindowRequestedEventArgs3> {
 public:
  FakeNewWindowArgs(std::string uri, bool user, UINT32 width, UINT32 height, std::string frame,
                    const FakeWebView* opener)
      : uri_(std::move(uri)),
        user_(user),
        width_(width),
        height_(height),
        frame_(std::move(frame)),
        opener_(opener) {}
  // The later interfaces only when the request tells its frame (as a newer engine's does).
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (frame_.empty() && (IsEqualIID(iid, kIidNewWindowRequestedEventArgs3) ||
                           IsEqualIID(iid, kIidNewWindowRequestedEventArgs2))) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    if (IsEqualIID(iid, kIidNewWindowRequestedEventArgs2)) {
      *out = static_cast<ICoreWebView2NewWindowRequestedEventArgs2*>(this);
      AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_string(widen(uri_)), S_OK; }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override { return *user = user_, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    log("new_window " + uri_ + " handled " + (handled ? "1" : "0"));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** out) override {
    *out = width_ != 0 ? new FakeWindowFeatures(width_, height_) : nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_OriginalSourceFrameInfo(ICoreWebView2FrameInfo** out) override {
    *out = new FakeFrameInfo(frame_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override;
  // As the runtime's: the view must be of the opener's environment (and so its profile), and must
  // not have navigated yet. FAKE_WEBVIEW2_FAIL=new-window:<n> refuses the first n all the same.
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* view) override {
    std::string why = view == nullptr ? "no view" : refusal(view, opener_);
    if (why.empty() && fails("new-window")) why = "refused by the runtime";
    if (!why.empty()) {
      log("new_window " + uri_ + " refused: " + why);
      return E_INVALIDARG;
    }
    handed_over(uri_, view);
    return S_OK;
  }

 private:
  std::string uri_;
  BOOL user_;
  UINT32 width_, height_;
  std::string frame_;
  const FakeWebView* opener_;
};

class FakeDeferral final : public ComObject<StubDeferral<>, kIidArgs> {
 public:
  explicit FakeDeferral(std::string what, std::function<void()> done = {})
      : what_(std::move(what)), done_(std::move(done)) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    log("deferral complete " + what_);
    if (done_) std::exchange(done_, {})();
    return S_OK;
  }

 private:
  std::string what_;
  std::function<void()> done_;
};

HRESULT STDMETHODCALLTYPE FakeNewWindowArgs::GetDeferral(ICoreWebView2Deferral** out) {
  log("new_window " + uri_ + " deferred");
  *out = new FakeDeferral("new_window " + uri_);
  return S_OK;
}

// A permission request. As the runtime's: the answer is kept in the profile (SavesInProfile is
// TRUE unless the program sets it FALSE), read when the event has completed (at once, or when its
// deferral completes); a kept answer is given by the runtime itself next time, without the event.
class FakePermissionArgs final
    : public ComObject<StubPermissionRequestedEventArgs3<>, kIidPermissionRequestedEventArgs3> {
 public:
  FakePermissionArgs(std::string uri, int kind) : uri_(std::move(uri)), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_string(widen(uri_)), S_OK; }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(PermissionKind* kind) override { return *kind = kind_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_State(PermissionState* state) override { return *state = state_, S_OK; }
  HRESULT STDMETHODCALLTYPE put_State(PermissionState state) override {
    log("permission " + uri_ + " " + std::to_string(kind_) + " state " + std::to_string(state));
    state_ = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_SavesInProfile(BOOL* saves) override { return *saves = saves_, S_OK; }
  HRESULT STDMETHODCALLTYPE put_SavesInProfile(BOOL saves) override {
    log("permission " + uri_ + " " + std::to_string(kind_) + " saves in profile " + (saves ? "1" : "0"));
    saves_ = saves;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override {
    log("permission deferred " + uri_);
    deferred_ = true;
    AddRef();
    *out = new FakeDeferral("permission", [this] {
      finish();
      Release();
    });
    return S_OK;
  }
  // The event has returned: unless a deferral holds it, the answer stands now.
  void returned() {
    if (!deferred_) finish();
  }

 private:
  void finish() {
    if (state_ == kPermissionDefault || !saves_) return;
    save_permission(origin_of(uri_), kind_, state_);
    log("permission " + uri_ + " " + std::to_string(kind_) + " state " + std::to_string(state_) +
        " kept in the profile");
  }
  std::string uri_;
  int kind_;
  PermissionState state_ = kPermissionDefault;
  BOOL saves_ = TRUE;
  bool deferred_ = false;
};

// A script dialog the page raises (documented: raised only while AreDefaultScriptDialogsEnabled is
// FALSE; not calling Accept answers as dismissed). Logs its answer once the event has returned, or
// once its deferral completes.
class FakeDialogArgs final : public ComObject<StubScriptDialogOpeningEventArgs<>, kIidArgs> {
 public:
  FakeDialogArgs(std::string name, std::string uri, int kind, std::string message, std::string text)
      : name_(std::move(name)),
        uri_(std::move(uri)),
        kind_(kind),
        message_(std::move(message)),
        default_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_string(widen(uri_)), S_OK; }
  HRESULT STDMETHODCALLTYPE get_Kind(ScriptDialogKind* kind) override { return *kind = kind_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* out) override {
    return *out = co_string(widen(message_)), S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* out) override {
    return *out = co_string(widen(default_)), S_OK;
  }
  HRESULT STDMETHODCALLTYPE Accept() override { return accepted_ = true, S_OK; }
  HRESULT STDMETHODCALLTYPE get_ResultText(LPWSTR* out) override {
    return *out = co_string(widen(result_)), S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR text) override { return result_ = narrow(text), S_OK; }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override {
    deferred_ = true;
    AddRef();
    *out = new FakeDeferral("dialog", [this] {
      finish();
      Release();
    });
    return S_OK;
  }
  void returned() {
    if (!deferred_) finish();
  }

 private:
  void finish() {
    log(name_ + (deferred_ ? " deferred," : "") + (accepted_ ? " accepted" : " dismissed") +
        (kind_ == kScriptDialogPrompt && accepted_ ? " text " + result_ : std::string()));
  }
  std::string name_, uri_;
  int kind_;
  std::string message_, default_, result_;
  bool accepted_ = false;
  bool deferred_ = false;
};

// The runtime's question before another program opens a navigation's address. Logs what came of it
// once the event has returned, or once its deferral completes: the runtime's own question (or its
// launch) unless the program cancelled.
class FakeExternalArgs final : public ComObject<StubLaunchingExternalUriSchemeEventArgs<>, kIidArgs> {
 public:
  FakeExternalArgs(std::string uri, std::string origin, bool user)
      : uri_(std::move(uri)), origin_(std::move(origin)), user_(user) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_string(widen(uri_)), S_OK; }
  HRESULT STDMETHODCALLTYPE get_InitiatingOrigin(LPWSTR* out) override {
    return *out = co_string(widen(origin_)), S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override { return *user = user_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override { return *cancel = cancel_, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override { return cancel_ = cancel, S_OK; }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override {
    deferred_ = true;
    AddRef();
    *out = new FakeDeferral("external", [this] {
      finish();
      Release();
    });
    return S_OK;
  }
  void returned() {
    if (!deferred_) finish();
  }

 private:
  void finish() {
    log("external " + uri_ + (cancel_ ? " cancelled" : " left to the runtime's own question"));
  }
  std::string uri_, origin_;
  BOOL user_;
  BOOL cancel_ = FALSE;
  bool deferred_ = false;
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

HWND g_main = nullptr;          // the parent of the first web view: the main window
int g_notifications_taken = 0;  // notifications the program took from the engine (Handled TRUE)

// A notification the page made, logging what the program reports of it.
class FakeNotification final : public ComObject<StubNotification<>, kIidNotification> {
 public:
  FakeNotification(int number, std::string title, std::string body)
      : number_(number), title_(std::move(title)), body_(std::move(body)) {}
  ~FakeNotification() override {
    if (close_ != nullptr) close_->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Title(LPWSTR* out) override { return *out = co_string(widen(title_)), S_OK; }
  HRESULT STDMETHODCALLTYPE get_Body(LPWSTR* out) override { return *out = co_string(widen(body_)), S_OK; }
  HRESULT STDMETHODCALLTYPE add_CloseRequested(ICoreWebView2NotificationCloseRequestedEventHandler* h,
                                               EventToken* token) override {
    h->AddRef();
    if (close_ != nullptr) close_->Release();
    close_ = h;
    token->value = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_CloseRequested(EventToken) override {
    if (close_ != nullptr) close_->Release();
    close_ = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReportShown() override { return report("shown"); }
  HRESULT STDMETHODCALLTYPE ReportClicked() override {
    const HWND foreground = GetForegroundWindow();
    return report(std::string("clicked foreground ") +
                  (foreground == g_main && g_main != nullptr ? "main" : "other") + " iconic " +
                  (IsIconic(g_main) ? "1" : "0"));
  }
  HRESULT STDMETHODCALLTYPE ReportClosed() override { return report("closed"); }

  void taken(bool handled) { handled_ = handled; }
  // The page calls close() on it.
  void close_from_page() {
    log("notification " + std::to_string(number_) + " closed by the page" +
        (close_ != nullptr ? "" : " (nobody listens)"));
    if (close_ != nullptr) close_->Invoke(this, nullptr);
  }

 private:
  // As the engine's: reports fail unless the host took it, and a click or close needs a shown one.
  HRESULT report(const std::string& what) {
    const bool first = what == "shown";
    if (!handled_ || (!first && !shown_)) {
      log("notification " + std::to_string(number_) + " " + what + " refused (invalid state)");
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    if (first) shown_ = true;
    log("notification " + std::to_string(number_) + " " + what);
    return S_OK;
  }
  int number_;
  std::string title_, body_;
  bool handled_ = false;
  bool shown_ = false;
  ICoreWebView2NotificationCloseRequestedEventHandler* close_ = nullptr;
};

class FakeNotificationArgs final : public ComObject<StubNotificationReceivedEventArgs<>, kIidArgs> {
 public:
  FakeNotificationArgs(std::string sender, FakeNotification* notification)
      : sender_(std::move(sender)), notification_(notification) {}
  HRESULT STDMETHODCALLTYPE get_SenderOrigin(LPWSTR* out) override {
    return *out = co_string(widen(sender_)), S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Notification(ICoreWebView2Notification** out) override {
    notification_->AddRef();
    *out = notification_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    if (handled_ && !value) return E_INVALIDARG;  // cannot be reset
    handled_ = value != FALSE;
    notification_->taken(handled_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    return *value = handled_ ? TRUE : FALSE, S_OK;
  }
  [[nodiscard]] bool handled() const { return handled_; }

 private:
  std::string sender_;
  FakeNotification* notification_;
  bool handled_ = false;
};

std::vector<ComPtr<FakeNotification>> g_notifications;  // every one the page made, the n-th at n-1

// The context menu's items, as the engine's: a name (English, lower camel case; "other" for a
// separator, "custom" for the program's own), a label, a kind and a command id; the program's own
// items tell it when chosen (CustomItemSelected).
class FakeMenuItem final : public ComObject<StubContextMenuItem<>, kIidArgs> {
 public:
  FakeMenuItem(std::string name, std::wstring label, ContextMenuItemKind kind, INT32 id)
      : name_(std::move(name)), label_(std::move(label)), kind_(kind), id_(id) {}
  ~FakeMenuItem() override { chosen_.clear(); }
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* out) override { return *out = co_string(widen(name_)), S_OK; }
  HRESULT STDMETHODCALLTYPE get_Label(LPWSTR* out) override { return *out = co_string(label_), S_OK; }
  HRESULT STDMETHODCALLTYPE get_CommandId(INT32* id) override { return *id = id_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Kind(ContextMenuItemKind* kind) override { return *kind = kind_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Children(ICoreWebView2ContextMenuItemCollection** out) override {
    *out = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_CustomItemSelected(ICoreWebView2CustomItemSelectedEventHandler* h,
                                                   EventToken* token) override {
    return chosen_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE remove_CustomItemSelected(EventToken token) override { return chosen_.remove(token); }
  // "name" for the engine's items, "custom:<label>" for the program's.
  [[nodiscard]] std::string shown() const { return name_ == "custom" ? "custom:" + narrow(label_.c_str()) : name_; }
  void choose() { chosen_->Invoke(this, nullptr); }

 private:
  std::string name_;
  std::wstring label_;
  ContextMenuItemKind kind_;
  INT32 id_;
  Handlers<ICoreWebView2CustomItemSelectedEventHandler> chosen_;
};

class FakeMenuItems final : public ComObject<StubContextMenuItemCollection<>, kIidArgs> {
 public:
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* count) override {
    return *count = static_cast<UINT32>(items_.size()), S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** out) override {
    if (index >= items_.size()) return E_INVALIDARG;
    items_[index]->AddRef();
    *out = items_[index].get();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) override {
    if (index >= items_.size()) return E_INVALIDARG;
    items_.erase(items_.begin() + index);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InsertValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem* item) override {
    if (index > items_.size() || item == nullptr) return E_INVALIDARG;
    item->AddRef();
    items_.insert(items_.begin() + index, ComPtr<FakeMenuItem>(static_cast<FakeMenuItem*>(item)));
    return S_OK;
  }
  std::vector<ComPtr<FakeMenuItem>> items_;
};

class FakeMenuTarget final : public ComObject<StubContextMenuTarget<>, kIidArgs> {
 public:
  explicit FakeMenuTarget(std::string link) : link_(std::move(link)) {}
  HRESULT STDMETHODCALLTYPE get_HasLinkUri(BOOL* has) override { return *has = !link_.empty(), S_OK; }
  HRESULT STDMETHODCALLTYPE get_LinkUri(LPWSTR* out) override {
    *out = link_.empty() ? nullptr : co_string(widen(link_));
    return S_OK;
  }

 private:
  std::string link_;
};

class FakeMenuArgs final : public ComObject<StubContextMenuRequestedEventArgs<>, kIidArgs> {
 public:
  FakeMenuArgs(FakeMenuItems* items, std::string link) : items_(items), target_(new FakeMenuTarget(std::move(link))) {
    items_->AddRef();
  }
  ~FakeMenuArgs() override {
    items_->Release();
    target_->Release();
  }
  HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** out) override {
    items_->AddRef();
    *out = items_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** out) override {
    target_->AddRef();
    *out = target_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override { return handled_ = handled, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override { return *handled = handled_, S_OK; }
  BOOL handled_ = FALSE;

 private:
  FakeMenuItems* items_;
  FakeMenuTarget* target_;
};

INT32 g_next_command = 50000;  // the command ids of the program's own items

// A download, as the engine's operation: its address, size and progress; the program may stop it.
class FakeDownload final : public ComObject<StubDownloadOperation<>, kIidArgs> {
 public:
  FakeDownload(std::string uri, INT64 total) : uri_(std::move(uri)), total_(total) {}
  ~FakeDownload() override { progress_.clear(); }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_string(widen(uri_)), S_OK; }
  HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64* total) override { return *total = total_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64* received) override { return *received = received_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* out) override { return *out = co_string(path_), S_OK; }
  HRESULT STDMETHODCALLTYPE Cancel() override {
    log("download " + uri_ + " stopped by the program");
    stopped_ = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(ICoreWebView2BytesReceivedChangedEventHandler* h,
                                                     EventToken* token) override {
    return progress_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE remove_BytesReceivedChanged(EventToken token) override {
    return progress_.remove(token);
  }
  void receive(INT64 bytes) {
    if (stopped_) return;
    received_ += bytes;
    progress_->Invoke(this, nullptr);
  }
  std::string uri_;
  std::wstring path_;

 private:
  INT64 total_;
  INT64 received_ = 0;
  bool stopped_ = false;
  Handlers<ICoreWebView2BytesReceivedChangedEventHandler> progress_;
};

// The engine's event for a download that has begun. As the runtime's: the program's Cancel,
// Handled and ResultFilePath are read when the event completes (at once, or when its deferral
// does); the file is then written (an empty one here) where the path says, and the runtime's
// flyout shows unless Handled.
class FakeDownloadArgs final : public ComObject<StubDownloadStartingEventArgs<>, kIidArgs> {
 public:
  FakeDownloadArgs(FakeDownload* download, std::wstring path, int corner)
      : download_(download), path_(std::move(path)), corner_(corner) {
    download_->AddRef();
  }
  ~FakeDownloadArgs() override { download_->Release(); }
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** out) override {
    download_->AddRef();
    *out = download_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override { return *cancel = cancel_, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override { return cancel_ = cancel, S_OK; }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* out) override { return *out = co_string(path_), S_OK; }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) override {
    path_ = path != nullptr ? path : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override { return *handled = handled_, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override { return handled_ = handled, S_OK; }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override {
    log("download " + download_->uri_ + " deferred");
    deferred_ = true;
    AddRef();
    *out = new FakeDeferral("download", [this] {
      finish();
      Release();
    });
    return S_OK;
  }
  void returned() {
    if (!deferred_) finish();
  }

 private:
  void finish() {
    const std::string what = "download " + download_->uri_;
    if (cancel_) {
      log(what + " cancelled, nothing saved");
      return;
    }
    download_->path_ = path_;
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    const auto slash = path_.find_last_of(L"\\/");
    log(what + " saved as " + narrow((slash == std::wstring::npos ? path_ : path_.substr(slash + 1)).c_str()) +
        " flyout " +
        (handled_       ? std::string("hidden")
         : corner_ == 3 ? std::string("bottom right")
         : corner_ == 1 ? std::string("top right, over the window controls")
                        : "corner " + std::to_string(corner_)));
  }
  FakeDownload* download_;
  std::wstring path_;
  int corner_;
  BOOL cancel_ = FALSE;
  BOOL handled_ = FALSE;
  bool deferred_ = false;
};

// Where the runtime saves by default: the user's download folder, which is a folder of the profile
// here (Wine links the user's own folders to the home folder outside the prefix).
std::wstring downloads_folder() {
  CreateDirectoryW(widen(profile_folder()).c_str(), nullptr);
  std::wstring folder = widen(profile_folder()) + L"\\FakeWebView2 Downloads";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// The engine's default items for what was right-clicked, in its order (as hosts have seen them).
std::vector<std::string> default_menu(const std::string& target, bool devtools) {
  std::vector<std::string> names;
  if (target == "page") {
    names = {"back", "forward", "reload", "|", "saveAs", "print", "|", "share", "|", "webSelect", "webCapture"};
  } else if (target == "link") {
    names = {"openLinkInNewWindow", "|", "saveLinkAs", "copyLinkToClipboard", "|", "share", "|", "webCapture"};
  } else if (target == "image") {
    names = {"saveImageAs", "copyImage", "copyImageLocation", "|", "share", "|", "webSelect", "webCapture"};
  } else if (target == "editable") {
    names = {"spellCheck", "spellCheck", "|", "undo", "redo", "|", "cut", "copy", "paste", "pasteAndMatchStyle",
             "selectAll", "|", "emoji", "|", "print"};
  }
  if (devtools) {
    names.push_back("|");
    names.push_back("inspectElement");
  }
  return names;
}

int g_parts_played = 0;    // scenario parts played so far, one per web view
bool g_restoring = false;  // the scenario's restore step is restoring the activated, minimised frame
std::vector<FakeWebView*> g_popups;  // the web views handed over for new windows, the last one last
std::string g_bounds;  // the web view's last bounds, as "top,height" in the parent's client area

class FakeWebView final : public ComObject<StubWebView24<>, kIidWebView> {
 public:
  FakeWebView(HWND parent, const void* environment) : parent_(parent), environment_(environment) {}
  // The controller's accelerator keys, while it lives: whether a handler took the key.
  std::function<bool(KeyEventKind, UINT)> press_key;
  // Tab past the page's last control: whether the controller's MoveFocusRequested handlers took it.
  std::function<bool(MoveFocusReason)> tab_out;
  [[nodiscard]] const void* environment() const { return environment_; }
  // Whether the view has begun a navigation of its own (a new window's view must not have).
  [[nodiscard]] bool navigated() const { return last_id_ != 0 || navigations_ != 0; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, kIidWebView4) || IsEqualIID(iid, kIidWebView9)) {
      if (!has_later_interfaces()) {
        *out = nullptr;
        return E_NOINTERFACE;
      }
      *out = IsEqualIID(iid, kIidWebView4) ? static_cast<void*>(static_cast<ICoreWebView2_4*>(this))
                                           : static_cast<void*>(static_cast<ICoreWebView2_9*>(this));
      AddRef();
      return S_OK;
    }
    if (IsEqualIID(iid, kIidWebView11)) {
      if (!has_later_interfaces()) {
        *out = nullptr;
        return E_NOINTERFACE;
      }
      *out = static_cast<ICoreWebView2_11*>(this);
      AddRef();
      return S_OK;
    }
    if (IsEqualIID(iid, kIidWebView18)) {
      if (!has_later_interfaces()) {
        *out = nullptr;
        return E_NOINTERFACE;
      }
      *out = static_cast<ICoreWebView2_18*>(this);
      AddRef();
      return S_OK;
    }
    const bool v19 = IsEqualIID(iid, kIidWebView19);
    if (v19 || IsEqualIID(iid, kIidWebView24)) {
      if (!has_later_interfaces()) {
        *out = nullptr;
        return E_NOINTERFACE;
      }
      *out = v19 ? static_cast<void*>(static_cast<ICoreWebView2_19*>(this))
                 : static_cast<void*>(static_cast<ICoreWebView2_24*>(this));
      AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE add_NotificationReceived(ICoreWebView2NotificationReceivedEventHandler* h,
                                                     EventToken* token) override {
    log("notification handler");
    return notified_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* h,
                                                    EventToken* token) override {
    if (fails("script-dialog")) return E_FAIL;
    return dialogs_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventToken token) override {
    return dialogs_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_LaunchingExternalUriScheme(
      ICoreWebView2LaunchingExternalUriSchemeEventHandler* h, EventToken* token) override {
    return external_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE remove_LaunchingExternalUriScheme(EventToken token) override {
    return external_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* h,
                                                 EventToken* token) override {
    return downloads_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventToken token) override { return downloads_.remove(token); }
  HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogCornerAlignment(std::int32_t corner) override {
    log("download flyout corner " + std::to_string(corner));
    flyout_corner_ = corner;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogMargin(POINT margin) override {
    log("download flyout margin " + std::to_string(margin.x) + "," + std::to_string(margin.y));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler* h,
                                                     EventToken* token) override {
    return menu_requested_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested(EventToken token) override {
    return menu_requested_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE put_MemoryUsageTargetLevel(MemoryUsageTargetLevel level) override {
    log("memory target " + (level == kMemoryUsageTargetLow      ? std::string("low")
                            : level == kMemoryUsageTargetNormal ? std::string("normal")
                                                                : std::to_string(level)));
    return S_OK;
  }
  ~FakeWebView() override {
    release_handlers();
    std::erase(g_popups, this);
  }

  // Handed over for a new window: what the program put into it, and where it lives; then it loads
  // the address asked for.
  void handed_over(const std::string& uri) {
    const auto style = GetWindowLongPtrW(parent_, GWL_STYLE);
    log("new_window " + uri + " new view scripts " + std::to_string(scripts_.size()) + " message handler " +
        (message_ != nullptr ? "1" : "0") + " close handler " + (close_requested_ != nullptr ? "1" : "0") +
        " window caption " + ((style & WS_CAPTION) == WS_CAPTION ? "1" : "0") + " child " +
        ((style & WS_CHILD) ? "1" : "0") + " owner " +
        (GetWindow(parent_, GW_OWNER) == g_main && g_main != nullptr ? "main" : "other"));
    g_popups.push_back(this);
    start_navigation(uri);
  }
  // A new-window request of this view's page, as the scenario's step describes it.
  void request_window(const std::vector<std::string>& step) {
    if (step.size() >= 2) last_requested_ = step[1];
    if (popup_ == nullptr || step.size() < 2) return;
    UINT32 width = 0;
    UINT32 height = 0;
    if (step.size() > 3 && step[3] != "-") {
      width = static_cast<UINT32>(std::stoul(step[3]));
      height = static_cast<UINT32>(std::stoul(step[3].substr(step[3].find('x') + 1)));
    }
    auto* args = new FakeNewWindowArgs(step[1], step.size() < 3 || step[2] == "1", width, height,
                                       step.size() > 4 ? step[4] : "", this);
    popup_->Invoke(this, args);
    args->Release();
  }
  void popup_step(const std::vector<std::string>& step) {
    const std::string& what = step[0];
    if (what == "popup_new_window") {
      request_window(step);
    } else if (what == "popup_navigate" && step.size() == 2) {
      start_navigation(step[1]);
    } else if (what == "popup_close") {
      log("popup_close");
      if (close_requested_ != nullptr) close_requested_->Invoke(this, nullptr);
    } else if (what == "popup_title" && step.size() == 2) {
      title_ = step[1];
      if (title_changed_ != nullptr) title_changed_->Invoke(this, nullptr);
    }
  }

  void release_handlers() {
    message_.clear();
    popup_.clear();
    permission_.clear();
    failed_.clear();
    starting_.clear();
    frame_starting_.clear();
    completed_.clear();
    title_changed_.clear();
    loading_.clear();
    resources_.clear();
    close_requested_.clear();
    fullscreen_changed_.clear();
    notified_.clear();
    menu_requested_.clear();
    shown_menu_.clear();
    downloads_.clear();
    dialogs_.clear();
    external_.clear();
    last_download_ = {};
  }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override {
    *out = new FakeSettings(error_page_, devtools_, default_dialogs_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    const std::string url = narrow(uri);
    log("navigate " + url + " after " + std::to_string(scripts_.size()) + " scripts");
    start_navigation(url);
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
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override {
    // What the document says of itself: its title, and the query on its root element.
    const std::string text = narrow(html);
    auto attribute = [&text](const std::string& name) {
      const auto at = text.find(name + "=\"");
      if (at == std::string::npos) return std::string("(none)");
      const auto start = at + name.size() + 2;
      return text.substr(start, text.find('"', start) - start);
    };
    const auto title = text.find("<title>");
    log("navigate_to_string title " +
        (title == std::string::npos ? std::string("(none)")
                                    : text.substr(title + 7, text.find("</title>") - title - 7)) +
        " query " + attribute("data-shell-query"));
    source_ = "about:blank";
    start_navigation("about:blank");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override {
    return *out = co_string(widen(source_)), S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* out) override {
    return *out = co_string(widen(title_)), S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(IUnknown* h, EventToken* token) override {
    return loading_.add(static_cast<ICoreWebView2ContentLoadingEventHandler*>(h), token);
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(IUnknown* h, EventToken* token) override {
    return resources_.add(static_cast<ICoreWebView2WebResourceRequestedEventHandler*>(h), token);
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, std::int32_t context) override {
    filter_ = narrow(uri);
    log("resource filter " + filter_ + " context " + std::to_string(context));
    if (!filter_.empty() && filter_.back() == '*') filter_.pop_back();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(IUnknown* h, EventToken* token) override {
    return completed_.add(static_cast<ICoreWebView2NavigationCompletedEventHandler*>(h), token);
  }
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* h,
                                                     EventToken* token) override {
    return title_changed_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    const std::string text = narrow(script);
    scripts_.push_back(text);
    const bool guarded = text.rfind("(function () {\nif (window !== window.top) return;\n", 0) == 0;
    std::string kind =
        text.find("defineProperty(window, '__SHELL_SYSTEM_DRAG_REGIONS__'") != std::string::npos
            ? "system-drag"
        : text.find("__shellHeader") != std::string::npos           ? "header"
        : text.find("__SHELL_INTERNALS__', {") != std::string::npos ? "bridge"
        : text.find("velmoran-titlebar") != std::string::npos       ? "titlebar"
                                                                    : "other";
    // Whether the script runs only in documents of the window's own origins (the service's and the
    // local one): the origins it is kept to, as the script lists them.
    std::string origins;
    if (auto at = text.find("if ([");
        at != std::string::npos &&
        text.find("].indexOf(location.protocol + '//' + location.host) !== -1)", at) != std::string::npos)
      origins = " in " + text.substr(at + 4, text.find(']', at) - at - 3);
    log("script " + kind + (guarded ? " top-frame" : " all-frames") + origins);
    const HRESULT result = kind == "system-drag" && fails("drag-script") ? E_FAIL : S_OK;
    handler->AddRef();
    defer([handler, result] {
      handler->Invoke(result, L"script");
      handler->Release();
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    log("reply " + narrow(json));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    // As the engine's: the document is loaded anew (a new document commits).
    log("reload");
    start_navigation(source_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventToken* token) override {
    return message_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                   EventToken* token) override {
    return starting_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                        EventToken* token) override {
    return frame_starting_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                   EventToken* token) override {
    return popup_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* h,
                                                    EventToken* token) override {
    return permission_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                              EventToken* token) override {
    return failed_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(IUnknown* h, EventToken* token) override {
    return fullscreen_changed_.add(static_cast<ICoreWebView2ContainsFullScreenElementChangedEventHandler*>(h),
                                   token);
  }
  HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventToken token) override {
    return fullscreen_changed_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* contains) override {
    return *contains = fullscreen_ ? TRUE : FALSE, S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(IUnknown* h, EventToken* token) override {
    return close_requested_.add(static_cast<ICoreWebView2WindowCloseRequestedEventHandler*>(h), token);
  }

 private:
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken token) override {
    return completed_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventToken token) override {
    return loading_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) override {
    return starting_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventToken token) override {
    return permission_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken token) override { return failed_.remove(token); }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) override {
    return message_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) override {
    return popup_.remove(token);
  }

  // A top-level navigation goes as the engine's do: NavigationStarting soon after the call; then,
  // unless it was cancelled or hangs for want of the network, the new document commits and the
  // navigation completes. Addresses at the program's filter are answered by the program.
  void start_navigation(const std::string& url) {
    AddRef();
    defer([this, url] {
      const UINT64 id = ++last_id_;
      last_url_ = url;
      bool cancelled = false;
      if (starting_ != nullptr) {
        auto* args = new FakeNavigationArgs("navigation", url, false, false, id);
        starting_->Invoke(this, args);
        cancelled = args->cancelled();
        args->Release();
      }
      if (!cancelled) {
        if (!filter_.empty() && url.rfind(filter_, 0) == 0) {
          const int status = serve(url);
          commit(id, url);
          complete(id, status == 200, status == 200 ? 0 : 16, status);
        } else if (!network_down()) {
          commit(id, url);
          complete(id, true, 0, 200);
        }
      }
      Release();
    });
  }

  // The program's answer for a request at its filter, logged: the path, the status, and the
  // document's title when it is a page.
  int serve(const std::string& url) {
    if (resources_ == nullptr) return 0;
    auto* args = new FakeResourceArgs(url, kWebResourceContextDocument);
    resources_->Invoke(this, args);
    int status = 0;
    if (args->response_ == nullptr) {
      log("served " + url.substr(filter_.size() - 1) + " nothing");
    } else {
      const std::string& body = args->response_->body_;
      const auto title = body.find("<title>");
      status = args->response_->status_;
      log("served " + url.substr(filter_.size() - 1) + " status " + std::to_string(status) + " headers " +
          args->response_->headers_ + " bytes " + std::to_string(body.size()) + " title " +
          (title == std::string::npos ? std::string("(none)")
                                      : body.substr(title + 7, body.find("</title>") - title - 7)));
    }
    args->Release();
    return status;
  }

  // A resource the page asks for, answered by the program's handler. The engine asks the handler
  // only for addresses at its filter; this asks it for any, so that an address just outside the
  // local origin shows what the handler itself does there.
  void fetch(const std::string& url, WebResourceContext context = kOtherResource) {
    if (resources_ == nullptr) {
      log("fetched " + url + " no handler");
      return;
    }
    auto* args = new FakeResourceArgs(url, context);
    resources_->Invoke(this, args);
    if (args->response_ == nullptr) {
      log("fetched " + url + " nothing");
    } else {
      static const char kHex[] = "0123456789abcdef";
      std::string hex;
      for (unsigned char c : args->response_->body_) hex += {kHex[c >> 4], kHex[c & 15]};
      log("fetched " + url + " status " + std::to_string(args->response_->status_) + " headers " +
          args->response_->headers_ + " body " + hex);
    }
    args->Release();
  }

  void commit(UINT64 id, const std::string& url, bool error_page = false) {
    source_ = url;
    error_document_ = error_page;
    log((error_page ? (*error_page_ ? "commit error page " : "commit error page (blank) ") : "commit ") +
        url);
    if (loading_ == nullptr) return;
    auto* args = new FakeContentLoadingArgs(id, error_page);
    loading_->Invoke(this, args);
    args->Release();
  }

  void complete(UINT64 id, bool success, int status, int http) {
    if (completed_ == nullptr) return;
    auto* args = new FakeCompletedArgs(success, status, http, id);
    completed_->Invoke(this, args);
    args->Release();
  }

  // A download of `uri` begins, to be saved as `name` in the user's download folder unless the
  // program says otherwise; `total` bytes (-1: not told).
  void begin_download(const std::string& uri, const std::string& name, INT64 total) {
    auto* download = new FakeDownload(uri, total);
    last_download_ = ComPtr<FakeDownload>(download);
    download->AddRef();
    auto* args = new FakeDownloadArgs(download, downloads_folder() + L"\\" + widen(name), flyout_corner_);
    log("download " + uri + " begins");
    downloads_->Invoke(this, args);
    args->returned();
    args->Release();
  }

  // The call key the program put into its bridge script.
  std::string key() const {
    for (const std::string& script : scripts_) {
      auto at = script.find("var KEY = '");
      if (at != std::string::npos) return script.substr(at + 11, script.find('\'', at + 11) - at - 11);
    }
    return {};
  }

  // Schemes the system hands to another program (the fake's system knows them all): not the web's,
  // the files', nor those of documents no server answers.
  static bool is_external(const std::string& uri) {
    const auto colon = uri.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = uri.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme != "http" && scheme != "https" && scheme != "file" && scheme != "about" &&
           scheme != "data" && scheme != "blob";
  }
  // As the runtime's: a frame of another origin without the user's gesture is refused with no
  // event; otherwise the program is asked, and unless it cancels, the runtime's own question
  // comes. The navigation then ends aborted, whatever the answer, and the document stays.
  void launch_external(const std::string& uri, const std::string& origin, bool user) {
    const UINT64 nav = ++last_id_;
    if (!user && !origin.empty() && origin != origin_of(source_)) {
      log("external " + uri + " blocked by the runtime (no event)");
    } else if (external_ == nullptr) {
      log("external " + uri + " left to the runtime's own question (no handler)");
    } else {
      auto* args = new FakeExternalArgs(uri, origin, user);
      external_->Invoke(this, args);
      args->returned();
      args->Release();
    }
    complete(nav, false, kWebErrorConnectionAborted, 0);
  }
  // A script dialog of the document at <uri>: the engine's own while its dialogs are on (no
  // event), else the program's handlers are asked.
  void raise_dialog(const std::string& uri, int kind, const std::string& message, const std::string& text) {
    const std::string name = "dialog " + std::to_string(++dialog_count_);
    log(name + " kind " + std::to_string(kind) + " from " + uri);
    if (*default_dialogs_) {
      log(name + " shown by the runtime");
      return;
    }
    auto* args = new FakeDialogArgs(name, uri, kind, message, text);
    dialogs_->Invoke(this, args);
    args->returned();
    args->Release();
  }
  // The program's box titled <title>, as a user finds it: logs its owner, whether the main window
  // is still usable, its texts and buttons; then, as given, types <text> into its text field and
  // presses the button of label <button>.
  //   dialog_box  <title>  [<button label>  [<text>]]
  void dialog_box(const std::vector<std::string>& step) {
    HWND box = FindWindowW(L"#32770", widen(step[1]).c_str());
    if (box == nullptr) {
      log("dialog box " + step[1] + " none");
      return;
    }
    std::vector<std::string> texts;
    std::vector<std::pair<std::string, HWND>> buttons;
    HWND edit = nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t name[32] = {};
      wchar_t text[512] = {};
      GetClassNameW(child, name, 32);
      GetWindowTextW(child, text, 512);
      const std::wstring kind = name;
      std::string label = narrow(text);
      if (_wcsicmp(name, L"Button") == 0) {
        label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
        buttons.emplace_back(label, child);
      } else if (_wcsicmp(name, L"Edit") == 0) {
        edit = child;
        texts.push_back("[" + label + "]");
      } else {
        texts.push_back(label);
      }
    }
    std::string shown;
    for (const auto& t : texts) shown += (shown.empty() ? "" : " | ") + t;
    std::string labels;
    for (const auto& [label, hwnd] : buttons) labels += (labels.empty() ? "" : ",") + label;
    log("dialog box " + step[1] + " owner " +
        (GetWindow(box, GW_OWNER) == g_main && g_main ? "main" : "other") + " main enabled " +
        (IsWindowEnabled(g_main) ? "1" : "0") + " text " + shown + " buttons " + labels);
    if (step.size() > 3 && edit != nullptr) SetWindowTextW(edit, widen(step[3]).c_str());
    if (step.size() > 2) {
      for (const auto& [label, hwnd] : buttons) {
        if (label == step[2]) {
          // What the button tells its dialog when clicked.
          PostMessageW(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                       reinterpret_cast<LPARAM>(hwnd));
          return;
        }
      }
      log("dialog box " + step[1] + " has no button " + step[2]);
    }
  }

  // The token the program put into its header script's reports.
  std::string header_token() const {
    static const std::string kBefore = "})(window.chrome && window.chrome.webview, '";
    for (const std::string& script : scripts_) {
      if (script.find("__shellHeader") == std::string::npos) continue;
      auto at = script.find(kBefore);
      if (at != std::string::npos)
        return script.substr(at + kBefore.size(),
                             script.find('\'', at + kBefore.size()) - at - kBefore.size());
    }
    return {};
  }

  // The program's own title bar: its window, its buttons, and where it is.
  HWND title_bar() const { return FindWindowExW(parent_, nullptr, L"ShellTitleBar", nullptr); }
  HWND title_bar_button(const std::string& name) const {
    HWND bar = title_bar();
    for (HWND b = FindWindowExW(bar, nullptr, L"BUTTON", nullptr); b != nullptr;
         b = FindWindowExW(bar, b, L"BUTTON", nullptr)) {
      wchar_t text[64] = {};
      GetWindowTextW(b, text, 64);
      if (narrow(text) == name) return b;
    }
    return nullptr;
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
      delay += step[0] == "sleep" && step.size() == 2 ? static_cast<UINT>(std::stoul(step[1])) : 150;
    }
  }

  // The transport's message: cmd is JSON string content (already escaped), payload JSON text.
  static std::string message(int id, const std::string& cmd, const std::string& key,
                             const std::string& payload) {
    return "{\"id\":" + std::to_string(id) + ",\"cmd\":\"" + cmd + "\",\"key\":\"" + key +
           "\",\"payload\":" + quote(payload) + "}";
  }
  void post(const std::string& source, const std::string& text) {
    auto* args = new FakeMessageArgs(source, text);
    message_->Invoke(this, args);
    args->Release();
  }

  void run(const std::vector<std::string>& step, int id) {
    const std::string& what = step[0];
    if (what == "call" && step.size() == 5 && message_ != nullptr) {
      // What the bridge's transport posts: one string around the arguments' JSON text.
      const std::string source = step[1] == "@" ? source_ : step[1];
      log("call " + std::to_string(id) + " " + step[2] + " from " + source);
      post(source, message(id, step[2], step[4] == "valid" ? key() : "", step[3]));
    } else if (what == "bomb" && step.size() == 4 && message_ != nullptr) {
      // Arguments nested `depth` deep, with the key or without.
      const std::size_t depth = std::stoul(step[2]);
      log("bomb " + std::to_string(id) + " depth " + step[2] + " key " + step[3]);
      post(step[1], message(id, "plugin:window|is_maximized", step[3] == "valid" ? key() : "",
                            std::string(depth, '[') + std::string(depth, ']')));
    } else if (what == "flood" && step.size() == 3 && message_ != nullptr) {
      // Calls without the key, each named with a long text full of line breaks and escapes.
      const int count = std::stoi(step[2]);
      log("flood " + step[2]);
      for (int i = 0; i < count; ++i) {
        post(step[1], message(100000 + i, R"(evil\n\u001b[31m)" + std::string(300, 'A') + std::to_string(i),
                              "", "{}"));
      }
    } else if (what == "navigate_start" && step.size() == 4 && starting_ != nullptr) {
      auto* args = new FakeNavigationArgs("navigation", step[1], step[2] == "1", step[3] == "1");
      starting_->Invoke(this, args);
      const bool cancelled = args->cancelled();
      args->Release();
      if (!cancelled && is_external(step[1])) launch_external(step[1], origin_of(source_), step[2] == "1");
    } else if (what == "external" && step.size() == 4 && starting_ != nullptr) {
      // A navigation of the top frame to another program's scheme that a document of <origin>
      // started (the top document's, or a frame's that steers the top).
      const bool user = step[3] == "1";
      const std::string origin = step[2] == "-" ? std::string() : step[2];
      auto* args = new FakeNavigationArgs("navigation", step[1], user, false);
      starting_->Invoke(this, args);
      const bool cancelled = args->cancelled();
      args->Release();
      if (!cancelled) launch_external(step[1], origin, user);
    } else if (what == "dialog" && step.size() >= 4) {
      raise_dialog(step[1], std::stoi(step[2]), step[3], step.size() > 4 ? step[4] : "");
    } else if (what == "dialog_box" && step.size() >= 2) {
      dialog_box(step);
    } else if (what == "frame_navigate" && step.size() == 2 && frame_starting_ != nullptr) {
      auto* args = new FakeNavigationArgs("frame_navigation", step[1], false, false);
      frame_starting_->Invoke(this, args);
      args->Release();
    } else if (what == "new_window") {
      request_window(step);
    } else if (what.rfind("popup_", 0) == 0) {
      if (!g_popups.empty()) {
        FakeWebView* popup = g_popups.back();
        popup->AddRef();
        popup->popup_step(step);
        popup->Release();
      } else {
        log(what + " without a popup");
      }
    } else if (what == "popups") {
      std::vector<HWND> windows;
      EnumThreadWindows(
          GetCurrentThreadId(),
          [](HWND hwnd, LPARAM found) {
            wchar_t name[64] = {};
            GetClassNameW(hwnd, name, 64);
            if (std::wstring(name) == L"ShellPopupWindow" && IsWindowVisible(hwnd))
              reinterpret_cast<std::vector<HWND>*>(found)->push_back(hwnd);
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&windows));
      log("popups " + std::to_string(windows.size()));
      for (HWND hwnd : windows) {
        wchar_t title[128] = {};
        GetWindowTextW(hwnd, title, 128);
        const auto style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        HWND strip = FindWindowExW(hwnd, nullptr, L"ShellOriginStrip", nullptr);
        wchar_t text[256] = {};
        if (strip != nullptr) GetWindowTextW(strip, text, 256);
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        RECT owner{};
        GetWindowRect(parent_, &owner);
        const bool centred = std::abs((rect.left + rect.right) - (owner.left + owner.right)) <= 2 &&
                             std::abs((rect.top + rect.bottom) - (owner.top + owner.bottom)) <= 2;
        log("popup title " + narrow(title) + " caption " + ((style & WS_CAPTION) == WS_CAPTION ? "1" : "0") +
            " thickframe " + ((style & WS_THICKFRAME) ? "1" : "0") + " owner " +
            (GetWindow(hwnd, GW_OWNER) == parent_ ? "main" : "other") + " size " +
            std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top) +
            " centred " + (centred ? "1" : "0") + " strip " +
            (strip == nullptr         ? "none"
             : IsWindowVisible(strip) ? "shown"
                                      : "hidden") +
            " text " + narrow(text) + " button " +
            (FindWindowExW(strip, nullptr, L"BUTTON", nullptr) != nullptr ? "1" : "0") + " icon " +
            icon_size(reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0))));
      }
    } else if (what == "permission" && permission_ != nullptr) {
      const int kind = std::stoi(step[2]);
      if (const int kept = saved_permission(origin_of(step[1]), kind); kept >= 0) {
        log("permission " + step[1] + " " + step[2] + " state " + std::to_string(kept) + " from the profile");
        return;
      }
      auto* args = new FakePermissionArgs(step[1], kind);
      permission_->Invoke(this, args);
      args->returned();
      args->Release();
    } else if (what == "answer" && step.size() >= 2) {
      // The user answers the program's question (a message box titled "Permission").
      const std::wstring title = step.size() > 2 ? widen(step[2]) : L"Permission";
      HWND question = FindWindowW(L"#32770", title.c_str());
      log("answer " + step[1] + (question != nullptr ? "" : " (no question open)"));
      if (question != nullptr) PostMessageW(question, WM_COMMAND, step[1] == "yes" ? IDYES : IDNO, 0);
    } else if (what == "header" && step.size() >= 2 && message_ != nullptr) {
      // The shell's header script reports from the document committed now (as its post does:
      // one string through the web messages); "forged": a page's imitation without the token.
      const bool forged = step.size() > 2 && step[2] == "forged";
      log("header " + step[1] + (forged ? " forged" : ""));
      post(source_, std::string("{\"__shellHeader\":") + (step[1] == "1" ? "true" : "false") +
                        ",\"token\":\"" + (forged ? std::string("0123") : header_token()) + "\"}");
    } else if (what == "fullscreen" && step.size() == 2) {
      // An element of the page enters full screen (1), or leaves it (0).
      fullscreen_ = step[1] == "1";
      log("fullscreen " + step[1]);
      if (fullscreen_changed_ != nullptr) fullscreen_changed_->Invoke(this, nullptr);
    } else if (what == "bar") {
      // The program's own title bar: whether it shows, its height, the window's title it shows,
      // its buttons (by their text, the name UI Automation gives them) with whether each is a tab
      // stop and its tooltip's text, and the page's part of the window below it.
      HWND bar = title_bar();
      RECT rect{};
      if (bar != nullptr) GetWindowRect(bar, &rect);
      std::string buttons;
      // The tooltip control the bar's buttons are tools of: a popup owned by the frame.
      std::pair<HWND, HWND> owner_and_tooltip{parent_, nullptr};
      EnumThreadWindows(
          GetCurrentThreadId(),
          [](HWND w, LPARAM out) -> BOOL {
            auto* found = reinterpret_cast<std::pair<HWND, HWND>*>(out);
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            if (std::wstring(name) == L"tooltips_class32" && GetWindow(w, GW_OWNER) == found->first) {
              found->second = w;
              return FALSE;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&owner_and_tooltip));
      HWND tooltip = owner_and_tooltip.second;
      for (HWND b = FindWindowExW(bar, nullptr, L"BUTTON", nullptr); bar != nullptr && b != nullptr;
           b = FindWindowExW(bar, b, L"BUTTON", nullptr)) {
        wchar_t text[64] = {};
        GetWindowTextW(b, text, 64);
        wchar_t tip[64] = {};
        if (tooltip != nullptr) {
          TOOLINFOW tool{};
          tool.cbSize = TTTOOLINFOW_V2_SIZE;
          tool.hwnd = bar;
          tool.uId = reinterpret_cast<UINT_PTR>(b);
          tool.lpszText = tip;
          SendMessageW(tooltip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
        }
        buttons += " " + narrow(text) + ((GetWindowLongPtrW(b, GWL_STYLE) & WS_TABSTOP) ? "/tab" : "") +
                   "/tip:" + narrow(tip);
      }
      // What it is painted in: a point of its ground, left of the title.
      char ground[16] = "-";
      if (bar != nullptr && IsWindowVisible(bar)) {
        UpdateWindow(bar);
        HDC dc = GetDC(bar);
        const COLORREF pixel = GetPixel(dc, 3, 3);
        ReleaseDC(bar, dc);
        std::snprintf(ground, sizeof(ground), "#%02x%02x%02x", GetRValue(pixel), GetGValue(pixel),
                      GetBValue(pixel));
      }
      log(std::string("bar ") +
          (bar == nullptr         ? "none"
           : IsWindowVisible(bar) ? "shown"
                                  : "hidden") +
          " height " + std::to_string(rect.bottom - rect.top) + " ground " + ground + " buttons" + buttons +
          " page " + g_bounds);
    } else if (what == "click_bar" && step.size() == 2) {
      // The primary button goes down and up, as input, in the middle of the bar's button of that
      // name, or ("title") on the bar beside its title, where it stays down until "release".
      HWND bar = title_bar();
      HWND target = step[1] == "title" ? bar : title_bar_button(step[1]);
      if (target == nullptr || !IsWindowVisible(target)) {
        log("click_bar " + step[1] + " not there");
      } else {
        RECT rect{};
        GetWindowRect(target, &rect);
        POINT point{step[1] == "title" ? rect.left + 40 : (rect.left + rect.right) / 2,
                    (rect.top + rect.bottom) / 2};
        ScreenToClient(parent_, &point);
        log("click_bar " + step[1]);
        press(point);
        if (step[1] != "title") {
          INPUT input{};
          input.type = INPUT_MOUSE;
          input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
          SendInput(1, &input, sizeof(input));
        }
      }
    } else if (what == "focus") {
      // Where the keyboard's focus is: the window's class and text.
      wchar_t name[64] = {};
      wchar_t text[64] = {};
      GetClassNameW(GetFocus(), name, 64);
      GetWindowTextW(GetFocus(), text, 64);
      log("focus on " + narrow(name) + (text[0] != 0 ? " " + narrow(text) : std::string()));
    } else if (what == "document") {
      // What the window shows now: a document, or an error page (blank without the engine's own).
      log("document " + source_ +
          (!error_document_ ? std::string(" page")
           : *error_page_   ? std::string(" error page")
                            : std::string(" blank")));
    } else if (what == "tab_out") {
      // Tab in the page's last control: the engine asks the program to move the focus on.
      const bool taken =
          tab_out && tab_out(step.size() > 1 && step[1] == "back" ? kMoveFocusPrevious : kMoveFocusNext);
      wchar_t name[64] = {};
      GetClassNameW(GetFocus(), name, 64);
      log(std::string("tab out ") + (taken ? "handled" : "not handled") + ", focus " + narrow(name));
    } else if (what == "tab_key") {
      // Tab pressed where the keyboard focus is now (one of the program's windows).
      wchar_t name[64] = {};
      GetClassNameW(GetFocus(), name, 64);
      const bool back = step.size() > 1 && step[1] == "back";
      log("tab key" + std::string(back ? " back" : "") + " on " + narrow(name));
      HWND focus = GetFocus();
      if (back) {  // with Shift held while the window takes it
        hold_keys({VK_SHIFT});
        SendMessageW(focus, WM_KEYDOWN, VK_TAB, 1);
        hold_keys({});
      } else {
        PostMessageW(focus, WM_KEYDOWN, VK_TAB, 1);
      }
    } else if (what == "key_on_focus" && step.size() == 2) {
      // That key goes down where the keyboard focus is now (one of the program's windows).
      log("key " + step[1] + " on the focus");
      SendMessageW(GetFocus(), WM_KEYDOWN, static_cast<WPARAM>(std::stoul(step[1])), 1);
    } else if (what == "key" && step.size() >= 2) {
      // A key the engine tells the controller of (a browser key, say), with the focus in the page:
      // its virtual-key code.
      std::vector<BYTE> held;
      if (step.size() > 2 && step[2].find("ctrl") != std::string::npos) held.push_back(VK_CONTROL);
      if (step.size() > 2 && step[2].find("shift") != std::string::npos) held.push_back(VK_SHIFT);
      hold_keys(held);
      const bool taken = press_key && press_key(kKeyDown, static_cast<UINT>(std::stoul(step[1])));
      hold_keys({});
      log("key " + step[1] + (step.size() > 2 ? " with " + step[2] : std::string()) +
          (taken ? " handled by the program" : " left to the engine"));
    } else if ((what == "download_link" || what == "download_frame") && step.size() >= 4) {
      // A navigation (of the top frame, or a frame's) that becomes a download of <name>: its start
      // (with the user's gesture or not), for the top frame its end (aborted, as for a download),
      // then the download's event.
      const bool user = step[3] == "1";
      bool cancelled = false;
      if (what == "download_link") {
        const UINT64 nav = ++last_id_;
        auto* args = new FakeNavigationArgs("navigation", step[1], user, false, nav);
        starting_->Invoke(this, args);
        cancelled = args->cancelled();
        args->Release();
        if (!cancelled) complete(nav, false, kWebErrorConnectionAborted, 0);
      } else {
        auto* args = new FakeNavigationArgs("frame_navigation", step[1], user, false);
        frame_starting_->Invoke(this, args);
        cancelled = args->cancelled();
        args->Release();
      }
      if (!cancelled) begin_download(step[1], step[2], step.size() > 4 ? std::stoll(step[4]) : -1);
    } else if (what == "download_blob" && step.size() >= 3) {
      // A download with no navigation before it (a blob: or <a download> save).
      begin_download(step[1], step[2], -1);
    } else if (what == "download_receive" && step.size() == 2 && last_download_) {
      last_download_->receive(std::stoll(step[1]));
    } else if (what == "context_menu" && step.size() >= 2) {
      // A right-click on the page (page, link <URI>, image, editable): the engine's default items,
      // which the program's handlers may edit; then the menu as the engine would show it.
      auto* items = new FakeMenuItems();
      for (const std::string& name : default_menu(step[1], *devtools_)) {
        const bool separator = name == "|";
        items->items_.emplace_back(new FakeMenuItem(separator ? "other" : name, widen(name),
                                                    separator ? kContextMenuItemSeparator : kContextMenuItemCommand,
                                                    static_cast<INT32>(items->items_.size() + 1)));
      }
      auto* args = new FakeMenuArgs(items, step.size() > 2 ? step[2] : "");
      menu_requested_->Invoke(this, args);
      std::string shown;
      for (const auto& item : items->items_) shown += (shown.empty() ? "" : ",") + item->shown();
      if (args->handled_) {
        log("context menu " + step[1] + ": none (handled by the program)");
        shown_menu_.clear();
      } else {
        log("context menu " + step[1] + ": " + (shown.empty() ? std::string("(empty)") : shown));
        shown_menu_ = items->items_;
      }
      args->Release();
      items->Release();
    } else if (what == "context_pick" && step.size() == 2) {
      // The user picks the shown menu's item of that label (the program's own items tell it).
      for (const auto& item : shown_menu_) {
        if (item->shown() == "custom:" + step[1]) {
          log("context pick " + step[1]);
          item->choose();
          return;
        }
      }
      log("context pick " + step[1] + ": no such item");
    } else if (what == "alt_space") {
      // Alt+Space with the focus in the page: the engine keeps it (the system menu does not open
      // by itself) and tells the controller's AcceleratorKeyPressed handlers.
      const bool taken = press_key && press_key(kSystemKeyDown, VK_SPACE);
      log(std::string("alt+space ") + (taken ? "handled by the program" : "kept by the engine"));
    } else if (what == "notify" && step.size() == 4) {
      const int number = static_cast<int>(g_notifications.size()) + 1;
      auto* notification = new FakeNotification(number, step[2], step[3]);
      g_notifications.emplace_back(notification);
      const std::string name = "notification " + std::to_string(number);
      if (notified_ == nullptr) {
        log(name + " unheard");
        return;
      }
      auto* args = new FakeNotificationArgs(step[1], notification);
      log(name + " from " + step[1]);
      notified_->Invoke(this, args);
      log(name + " handled " + (args->handled() ? "1" : "0"));
      if (args->handled()) ++g_notifications_taken;
      args->Release();
    } else if (what == "notification_close" && !g_notifications.empty()) {
      const std::size_t number = step.size() > 1 ? std::stoul(step[1]) : g_notifications.size();
      if (number >= 1 && number <= g_notifications.size()) g_notifications[number - 1]->close_from_page();
    } else if (what == "balloon" && step.size() >= 2) {
      const UINT event = step[1] == "click"     ? NIN_BALLOONUSERCLICK
                         : step[1] == "timeout" ? NIN_BALLOONTIMEOUT
                                                : NIN_BALLOONHIDE;
      const int icon = step.size() > 2 ? std::stoi(step[2]) : g_notifications_taken;
      HWND area = FindWindowW(shell::platform::win32::kNotificationAreaWindowClass, nullptr);
      log("balloon " + step[1] + " icon " + std::to_string(icon) + (area != nullptr ? "" : " (no window)"));
      if (area != nullptr) {
        SendMessageW(area, shell::platform::win32::kNotificationAreaMessage, 0,
                     MAKELPARAM(event, static_cast<WORD>(icon)));
      }
      if (step[1] == "click") {
        log(std::string("after the click: foreground ") +
            (GetForegroundWindow() == g_main && g_main != nullptr ? "main" : "other") + " iconic " +
            (IsIconic(g_main) ? "1" : "0"));
      }
    } else if (what == "crash" && failed_ != nullptr) {
      const int kind = std::stoi(step[1]);
      // As the engine's: the main renderer gone, its document is replaced by an error page.
      if (kind == kRenderProcessExited) error_document_ = true;
      auto* args = new FakeProcessFailedArgs(kind);
      log("crash " + step[1]);
      failed_->Invoke(this, args);
      args->Release();
      // A renderer that hangs is told of again and again while it hangs.
      if (kind == kRenderProcessUnresponsive) {
        for (UINT later : {600u, 1200u}) {
          AddRef();
          defer(
              [this] {
                log("crash 2 again");
                auto* again = new FakeProcessFailedArgs(kRenderProcessUnresponsive);
                failed_->Invoke(this, again);
                again->Release();
                Release();
              },
              later);
        }
      }
    } else if (what == "fail" && step.size() >= 2) {
      const int http = step.size() > 2 ? std::stoi(step[2]) : 0;
      const int status = std::stoi(step[1]);
      log("fail " + step[1] + (http != 0 ? " http " + step[2] : ""));
      if (http != 0) {
        commit(last_id_, source_);  // a response came: its page shows
      } else if (status != kWebErrorConnectionAborted && status != kWebErrorOperationCanceled) {
        // No response: the engine's error document takes the old one's place (a blank one with the
        // engine's error page turned off). A download's abort and a cancel leave the document.
        commit(last_id_, last_url_, true);
      }
      complete(last_id_, false, std::stoi(step[1]), http);
    } else if (what == "fail_error_page" && step.size() == 2) {
      // As the engine may, with its own error page turned off: an error document commits for the
      // failed navigation before it completes.
      log("fail " + step[1] + " with an error page");
      commit(last_id_, last_url_, true);
      complete(last_id_, false, std::stoi(step[1]), 0);
    } else if (what == "offline" || what == "online") {
      network_down() = what == "offline";
      log(what);
    } else if (what == "title" && step.size() == 2) {
      title_ = step[1];
      if (title_changed_ != nullptr) title_changed_->Invoke(this, nullptr);
    } else if (what == "press_at" && step.size() == 3) {
      POINT point{std::stoi(step[1]), std::stoi(step[2])};
      if (point.x < 0 || point.y < 0) {  // from the far edges
        RECT client{};
        GetClientRect(parent_, &client);
        if (point.x < 0) point.x += client.right;
        if (point.y < 0) point.y += client.bottom;
      }
      press(point);
      log("press at " + step[1] + "," + step[2]);
    } else if (what == "press_from" && step.size() == 4) {
      RECT client{};
      GetClientRect(parent_, &client);
      const std::string& anchor = step[1];
      POINT point{client.right / 2, client.bottom / 2};
      if (anchor.find('l') != std::string::npos) point.x = 0;
      if (anchor.find('r') != std::string::npos) point.x = client.right;
      if (anchor.find('t') != std::string::npos) point.y = 0;
      if (anchor.find('b') != std::string::npos) point.y = client.bottom;
      point.x += std::stoi(step[2]);
      point.y += std::stoi(step[3]);
      press(point);
      log("press from " + anchor + " " + step[2] + "," + step[3]);
    } else if (what == "release") {
      INPUT input{};
      input.type = INPUT_MOUSE;
      input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
      SendInput(1, &input, sizeof(input));
      log("release");
    } else if (what == "question_close" && step.size() == 2 && permission_ != nullptr) {
      auto* args = new FakePermissionArgs(step[1], 1);
      permission_->Invoke(this, args);
      args->returned();
      args->Release();
      HWND parent = parent_;
      defer([parent] { PostMessageW(parent, WM_CLOSE, 0, 0); }, 400);
      defer(
          [] {
            HWND question = FindWindowW(L"#32770", L"Permission");
            log(std::string("question ") + (question != nullptr ? "still open" : "gone"));
            if (question != nullptr) PostMessageW(question, WM_COMMAND, IDYES, 0);
          },
          1200);
    } else if (what == "iconic") {
      log(std::string("iconic ") + (IsIconic(parent_) ? "1" : "0"));
    } else if (what == "window") {
      wchar_t title[128] = {};
      GetWindowTextW(parent_, title, 128);
      auto icon = reinterpret_cast<HICON>(SendMessageW(parent_, WM_GETICON, ICON_BIG, 0));
      const auto style = GetWindowLongPtrW(parent_, GWL_STYLE);
      log("window title " + narrow(title) + " icon " + icon_size(icon) + " thickframe " +
          ((style & WS_THICKFRAME) ? "1" : "0") + " caption " + ((style & WS_CAPTION) ? "1" : "0"));
      RECT rect{};
      GetWindowRect(parent_, &rect);
      MONITORINFO monitor{};
      monitor.cbSize = sizeof(monitor);
      GetMonitorInfoW(MonitorFromWindow(parent_, MONITOR_DEFAULTTONEAREST), &monitor);
      auto text = [](const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
               "x" + std::to_string(r.bottom - r.top);
      };
      RECT client{};
      GetClientRect(parent_, &client);
      MapWindowPoints(parent_, nullptr, reinterpret_cast<POINT*>(&client), 2);
      log("window rect " + text(rect) + " client " + text(client) + " work " + text(monitor.rcWork));
    } else if (what == "fetch" && (step.size() == 2 || step.size() == 3)) {
      // A request at <URI>: a subresource's, or with "document" a document's (a navigation there).
      fetch(step[1], step.size() == 3 && step[2] == "document" ? kWebResourceContextDocument : kOtherResource);
    } else if (what == "commit" && step.size() == 2) {
      // A top-level document of that address commits (a sign-in page the service redirected to).
      commit(900000 + static_cast<UINT64>(id), step[1]);
    } else if (what == "strip") {
      // The program's strip above the page: whether it shows, what it says, its button, and the
      // page's part of the window beside it.
      HWND strip = FindWindowExW(parent_, nullptr, L"ShellOriginStrip", nullptr);
      wchar_t text[256] = {};
      wchar_t button_text[128] = {};
      RECT rect{};
      bool tabstop = false;
      if (strip != nullptr) {
        GetWindowTextW(strip, text, 256);
        HWND button = FindWindowExW(strip, nullptr, L"BUTTON", nullptr);
        GetWindowTextW(button, button_text, 128);
        tabstop = (GetWindowLongPtrW(button, GWL_STYLE) & WS_TABSTOP) != 0;
        GetWindowRect(strip, &rect);
      }
      log(std::string("strip ") +
          (strip == nullptr         ? "none"
           : IsWindowVisible(strip) ? "shown"
                                    : "hidden") +
          " text " + narrow(text) + " button " + narrow(button_text) + " tabstop " + (tabstop ? "1" : "0") +
          " height " + std::to_string(rect.bottom - rect.top) + " page " + g_bounds);
    } else if (what == "set_focus") {
      // The frame is given the keyboard focus (as the system does when its window is activated
      // from the taskbar): the program must pass it on into the page.
      SetFocus(nullptr);  // from nowhere, so that the frame is told it gets the focus
      log("set_focus");
      SetFocus(parent_);
    } else if (what == "minimize") {
      log("minimize");
      ShowWindow(parent_, SW_MINIMIZE);
    } else if (what == "restore") {
      // As the taskbar's button does it: the window is activated while still minimised (moving
      // the focus into the page fails then), and restored after. What the program does while the
      // window is restored comes before "restored"; the window manager's later activation after.
      log("restore");
      SetForegroundWindow(parent_);
      g_restoring = true;
      ShowWindow(parent_, SW_RESTORE);
      g_restoring = false;
      log("restored");
    } else if (what == "zoomed") {
      log(std::string("zoomed ") + (IsZoomed(parent_) ? "1" : "0"));
    } else if (what == "taskbar_button_created") {
      // As the taskbar tells a window it has made its button (again, once the taskbar has started
      // anew).
      log("taskbar button created");
      PostMessageW(parent_, RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
    } else if (what == "dpi" && step.size() == 2) {
      // The window is told its DPI changed (moved to another monitor), with its own place as the
      // suggested one.
      const auto dpi = static_cast<WORD>(std::stoi(step[1]));
      log("dpi " + step[1]);
      RECT rect{};
      GetWindowRect(parent_, &rect);
      SendMessageW(parent_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&rect));
      log("window icons big " +
          icon_size(reinterpret_cast<HICON>(SendMessageW(parent_, WM_GETICON, ICON_BIG, 0))) + " small " +
          icon_size(reinterpret_cast<HICON>(SendMessageW(parent_, WM_GETICON, ICON_SMALL, 0))));
    }
  }

  // The modifiers the thread's key state says are down while a key is told (none: all up).
  static void hold_keys(const std::vector<BYTE>& keys) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    for (BYTE k : {VK_CONTROL, VK_LCONTROL, VK_SHIFT, VK_LSHIFT}) state[k] = 0;
    for (BYTE k : keys) state[k] = 0x80;
    SetKeyboardState(state);
  }

  // The primary button goes down at a point of the parent's client coordinates, as input.
  void press(POINT point) {
    ClientToScreen(parent_, &point);
    SetCursorPos(point.x, point.y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof(input));
  }

  HWND parent_;
  const void* environment_;
  std::shared_ptr<bool> error_page_ = std::make_shared<bool>(true);  // the engine's error page is on
  std::shared_ptr<bool> devtools_ = std::make_shared<bool>(true);    // the developer tools are on
  std::shared_ptr<bool> default_dialogs_ = std::make_shared<bool>(true);  // the engine's own dialogs are on
  Handlers<ICoreWebView2ScriptDialogOpeningEventHandler> dialogs_;
  Handlers<ICoreWebView2LaunchingExternalUriSchemeEventHandler> external_;
  int dialog_count_ = 0;
  bool error_document_ = false;  // the document shown is the engine's error page
  std::string last_requested_;   // the address of the last new window this view's page asked for
  std::string source_;
  std::string title_;
  std::vector<std::string> scripts_;
  int navigations_ = 0;
  bool played_ = false;
  Handlers<ICoreWebView2WebMessageReceivedEventHandler> message_;
  Handlers<ICoreWebView2NewWindowRequestedEventHandler> popup_;
  Handlers<ICoreWebView2PermissionRequestedEventHandler> permission_;
  Handlers<ICoreWebView2ProcessFailedEventHandler> failed_;
  Handlers<ICoreWebView2NavigationStartingEventHandler> starting_;
  Handlers<ICoreWebView2NavigationStartingEventHandler> frame_starting_;
  Handlers<ICoreWebView2NavigationCompletedEventHandler> completed_;
  Handlers<ICoreWebView2DocumentTitleChangedEventHandler> title_changed_;
  Handlers<ICoreWebView2ContentLoadingEventHandler> loading_;
  Handlers<ICoreWebView2WebResourceRequestedEventHandler> resources_;
  Handlers<ICoreWebView2WindowCloseRequestedEventHandler> close_requested_;
  Handlers<ICoreWebView2ContainsFullScreenElementChangedEventHandler> fullscreen_changed_;
  bool fullscreen_ = false;  // the document holds an element in full screen
  Handlers<ICoreWebView2NotificationReceivedEventHandler> notified_;
  Handlers<ICoreWebView2ContextMenuRequestedEventHandler> menu_requested_;
  Handlers<ICoreWebView2DownloadStartingEventHandler> downloads_;
  int flyout_corner_ = 1;               // top right, the runtime's default
  ComPtr<FakeDownload> last_download_;  // the last download that began
  std::vector<ComPtr<FakeMenuItem>> shown_menu_;  // the last context menu the engine showed
  std::string filter_;    // the program's resource filter, without its final "*"
  UINT64 last_id_ = 0;    // the last top-level navigation's id
  std::string last_url_;  // and its address
};

LRESULT CALLBACK engine_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_LBUTTONDOWN) log("engine press");
  if (message == WM_NCHITTEST) return HTCLIENT;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

WNDPROC g_frame_proc = nullptr;
LRESULT CALLBACK frame_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Wine activates the frame once more when it restores it, although it is active already (it was
  // activated while minimised); the activation from the taskbar comes once only, so the second
  // one is kept from the program.
  if (g_restoring && message == WM_ACTIVATE && LOWORD(wparam) != WA_INACTIVE && HIWORD(wparam) == 0 &&
      !IsIconic(hwnd)) {
    log("activated again while restored: not passed on");
    return 0;
  }
  // The system menu opened from the keyboard (Alt+Space): logged, and no menu loop starts.
  if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_KEYMENU) {
    log(std::string("system menu by keyboard") + (lparam == ' ' ? "" : " (not Alt+Space)"));
    return 0;
  }
  if (message == WM_NCLBUTTONDOWN) {
    if (wparam == HTCAPTION) {
      POINT cursor{};
      GetCursorPos(&cursor);
      const bool at_cursor = GET_X_LPARAM(lparam) == cursor.x && GET_Y_LPARAM(lparam) == cursor.y;
      log(std::string("system move ") + (at_cursor ? "at the cursor" : "elsewhere"));
      return 0;
    }
    if (wparam >= HTLEFT && wparam <= HTBOTTOMRIGHT) {
      log("system size " + std::to_string(wparam));
      return 0;
    }
  }
  return CallWindowProcW(g_frame_proc, hwnd, message, wparam, lparam);
}

HWND make_engine_window(HWND parent) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &engine_window_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"FakeEngineWindow";
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&window_class);
    registered = true;
  }
  if (g_frame_proc == nullptr) {
    g_frame_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&frame_proc)));
  }
  RECT client{};
  GetClientRect(parent, &client);
  return CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"FakeEngineWindow", L"",
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, client.right, client.bottom, parent,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

void handed_over(const std::string& uri, ICoreWebView2* view) {
  static_cast<FakeWebView*>(view)->handed_over(uri);
}

std::string refusal(ICoreWebView2* view, const FakeWebView* opener) {
  const auto* given = static_cast<const FakeWebView*>(view);
  if (opener != nullptr && given->environment() != opener->environment()) return "another environment";
  if (given->navigated()) return "the view has navigated";
  return {};
}

class FakeController final : public ComObject<StubController2<>, kIidController2> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, kIidController)) {
      *out = static_cast<ICoreWebView2Controller*>(this);
      AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color color) override {
    char text[40];
    std::snprintf(text, sizeof(text), "default background #%02x%02x%02x alpha %u", color.r, color.g, color.b,
                  color.a);
    log(text);
    return S_OK;
  }
  FakeController(HWND parent, const void* environment)
      : parent_(parent), view_(new FakeWebView(parent, environment)), engine_(make_engine_window(parent)) {
    if (g_main == nullptr) g_main = parent;
    view_->press_key = [this](KeyEventKind kind, UINT key) { return press_key(kind, key); };
    view_->tab_out = [this](MoveFocusReason reason) { return move_focus_requested(reason); };
  }
  ~FakeController() override {
    keys_.clear();
    focus_requests_.clear();
    if (view_ != nullptr) view_->press_key = nullptr;
    if (view_ != nullptr) view_->tab_out = nullptr;
    if (view_ != nullptr) view_->Release();
    if (engine_ != nullptr) DestroyWindow(engine_);
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    log(std::string("visible ") + (visible ? "1" : "0"));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    log("bounds " + std::to_string(bounds.right - bounds.left) + "x" +
        std::to_string(bounds.bottom - bounds.top));
    g_bounds = std::to_string(bounds.top) + "," + std::to_string(bounds.bottom - bounds.top);
    if (engine_ != nullptr) {
      SetWindowPos(engine_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return S_OK;
  }
  // As the engine's: the focus cannot go into a window that is minimised (its SetFocus fails).
  HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) override {
    if (IsIconic(parent_)) {
      log("focus refused: minimised");
      return E_INVALIDARG;
    }
    if (reason != kMoveFocusProgrammatic) {  // into the page's first or last control
      log(reason == kMoveFocusNext ? "focus first control" : "focus last control");
      if (engine_ != nullptr) SetFocus(engine_);
      return S_OK;
    }
    log("focus");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override {
    log("close");
    if (engine_ != nullptr) DestroyWindow(engine_);
    engine_ = nullptr;
    if (view_ != nullptr) view_->release_handlers();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override {
    view_->AddRef();
    *out = view_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* h,
                                                      EventToken* token) override {
    return keys_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken token) override {
    return keys_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* h,
                                                   EventToken* token) override {
    return focus_requests_.add(h, token);
  }
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventToken token) override {
    return focus_requests_.remove(token);
  }

 private:
  class KeyArgs final : public ComObject<StubAcceleratorKeyPressedEventArgs<>, kIidArgs> {
   public:
    KeyArgs(KeyEventKind kind, UINT key) : kind_(kind), key_(key) {}
    HRESULT STDMETHODCALLTYPE get_KeyEventKind(KeyEventKind* kind) override { return *kind = kind_, S_OK; }
    HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) override { return *key = key_, S_OK; }
    HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lparam) override {
      return *lparam = kind_ == kSystemKeyDown ? (1 << 29) | 1 : 1, S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override { return *handled = handled_, S_OK; }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override { return handled_ = handled, S_OK; }
    BOOL handled_ = FALSE;

   private:
    KeyEventKind kind_;
    UINT key_;
  };
  bool press_key(KeyEventKind kind, UINT key) {
    auto* args = new KeyArgs(kind, key);
    keys_->Invoke(this, args);
    const bool handled = args->handled_ != FALSE;
    args->Release();
    return handled;
  }
  class FocusArgs final : public ComObject<StubMoveFocusRequestedEventArgs<>, kIidArgs> {
   public:
    explicit FocusArgs(MoveFocusReason reason) : reason_(reason) {}
    HRESULT STDMETHODCALLTYPE get_Reason(MoveFocusReason* reason) override { return *reason = reason_, S_OK; }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override { return *handled = handled_, S_OK; }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override { return handled_ = handled, S_OK; }
    BOOL handled_ = FALSE;

   private:
    MoveFocusReason reason_;
  };
  bool move_focus_requested(MoveFocusReason reason) {
    auto* args = new FocusArgs(reason);
    focus_requests_->Invoke(this, args);
    const bool handled = args->handled_ != FALSE;
    args->Release();
    return handled;
  }
  Handlers<ICoreWebView2AcceleratorKeyPressedEventHandler> keys_;
  Handlers<ICoreWebView2MoveFocusRequestedEventHandler> focus_requests_;
  HWND parent_;
  FakeWebView* view_;
  HWND engine_ = nullptr;
};

class FakeEnvironment final : public ComObject<StubEnvironment9<>, kIidEnvironment> {
 public:
  FakeEnvironment() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, kIidEnvironment9) && has_later_interfaces()) {
      *out = static_cast<ICoreWebView2Environment9*>(this);
      AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE CreateContextMenuItem(LPCWSTR label, IStream*, ContextMenuItemKind kind,
                                                  ICoreWebView2ContextMenuItem** out) override {
    *out = new FakeMenuItem("custom", label != nullptr ? label : L"", kind, g_next_command++);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR, LPCWSTR headers,
                                                      IUnknown** response) override {
    *response = new FakeResponse(content, status, headers);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    log("create controller");
    if (fails("controller-call")) return E_FAIL;  // refused at once: the handler is never called
    // What the frame shows where no web view covers it yet: its background, as it erases it.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all{0, 0, 4, 4};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const LRESULT erased = SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
    const COLORREF pixel = GetPixel(memory, 1, 1);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    char text[48];
    std::snprintf(text, sizeof(text), "frame background #%02x%02x%02x erased %d", GetRValue(pixel),
                  GetGValue(pixel), GetBValue(pixel), erased != 0 ? 1 : 0);
    log(text);
    handler->AddRef();
    const bool failing = fails("controller");
    const void* environment = this;
    defer([parent, handler, failing, environment] {
      if (failing) {
        handler->Invoke(HRESULT_FROM_WIN32(ERROR_INVALID_STATE), nullptr);
        log("controller completion returned");
        handler->Release();
        return;
      }
      auto* controller = new FakeController(parent, environment);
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
  // How far the program's start is: the top-level windows its thread has made so far.
  int windows = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND, LPARAM count) -> BOOL {
        ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  log("windows made before " + std::to_string(windows));
  profile_folder() = narrow(user_data_folder);
  PWSTR app_id = nullptr;
  if (SUCCEEDED(GetCurrentProcessExplicitAppUserModelID(&app_id)) && app_id != nullptr) {
    log("app id " + narrow(app_id));
    CoTaskMemFree(app_id);
  } else {
    log("app id (none)");
  }
  // What the process set up before main, read back from its own state: its DPI awareness, and
  // where a DLL loaded by name is looked for (one named "planted.dll" may lie beside the program).
  log("dpi awareness " +
      std::to_string(static_cast<int>(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()))));
  HMODULE planted = LoadLibraryW(L"planted.dll");
  log(std::string("a DLL beside the program, loaded by name: ") +
      (planted != nullptr ? "loaded" : "not found"));
  for (const wchar_t* name : {L"dwmapi.dll", L"iphlpapi.dll"}) {
    wchar_t path[MAX_PATH] = {};
    HMODULE module = GetModuleHandleW(name);
    if (module != nullptr) GetModuleFileNameW(module, path, MAX_PATH);
    log(narrow(name) + " " + (module != nullptr ? "from " + narrow(path) : std::string("not loaded")));
  }
  // The taskbar this process sees is ours, from here on.
  static FakeTaskbarFactory taskbar;
  static DWORD registration = 0;
  if (registration == 0) {
    CoRegisterClassObject(CLSID_TaskbarList, &taskbar, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                          &registration);
  }
  handler->AddRef();
  if (fails("environment")) {
    defer([handler] {
      handler->Invoke(HRESULT_FROM_WIN32(ERROR_INVALID_STATE), nullptr);
      log("environment completion returned");
      handler->Release();
    });
    return S_OK;
  }
  defer([handler] {
    auto* environment = new FakeEnvironment();
    handler->Invoke(S_OK, environment);
    environment->Release();
    handler->Release();
  });
  return S_OK;
}
