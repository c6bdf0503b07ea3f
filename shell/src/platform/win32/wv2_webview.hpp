// One WebView2 web view hosted in a top-level window: environment and controller creation through
// our loader, the initialisation scripts and recovery from a crashed browser process (wv2.webview.cpp);
// page calls in and replies out as web messages (wv2.transport.cpp); where the frames may go and
// what opens outside (wv2.navigation.cpp); the popups a page asks for (wv2.popups.cpp); permission requests
// (wv2.permissions.cpp); the program's own page when the window's page does not load (wv2.fallback.cpp); the
// local origin's files (wv2.local_origin.cpp); unread attention on the taskbar (wv2.attention.cpp); the
// page's own notifications (wv2.notifications.cpp); the context menu (wv2.context_menu.cpp);
// downloads (wv2.downloads.cpp); the page's script dialogs (wv2.dialogs.cpp); other programs' schemes
// (wv2.external_schemes.cpp).
#pragma once

#include <windows.h>

#include <deque>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/policy/app_badge.hpp"
#include "core/policy/dialog_policy.hpp"
#include "core/policy/download_policy.hpp"
#include "core/policy/navigation_policy.hpp"
#include "platform/backend.hpp"
#include "platform/win32/win32_notification_balloon.hpp"
#include "platform/win32/win32_origin_strip.hpp"
#include "platform/win32/win32_taskbar_badge.hpp"
#include "platform/win32/win32_title_bar.hpp"
#include "platform/win32/wv2_handler.hpp"
#include "platform/win32/wv2_loader.hpp"
#include "platform/win32/wv2_popups.hpp"

namespace shell::platform::win32 {

// The bridge's transport over WebView2's web messages (wv2_transport.js).
extern const std::string_view kWebView2Transport;

// The script text registered for a top-frame-only script: WebView2 runs document-created scripts
// in every frame, so the script checks for itself.
std::wstring top_frame_only(std::string_view source);

// Begins creating the environment that the window of the first window record will take (its
// runtime, profile folder and browser arguments), so that the runtime's browser process starts
// while the program builds that window; a window made with other options makes its own. Called
// once, on the UI thread, before the first window (the backend's init).
void start_first_environment(const Context& context);

class WebViewHost {
 public:
  // Starts creating the web view in `parent`. kRuntimeNotFound when no runtime is installed; any
  // other HRESULT when the runtime could not be started.
  static std::expected<std::unique_ptr<WebViewHost>, HRESULT> start(HWND parent, const WindowSpec& spec,
                                                                    WindowEvents& events, Backend& backend);
  ~WebViewHost();
  WebViewHost(const WebViewHost&) = delete;
  WebViewHost& operator=(const WebViewHost&) = delete;

  void fit(const RECT& client);    // the web view fills this part of the parent's client area
  void set_visible(bool visible);  // shown, or minimised (wv2.presence.cpp)
  void parent_moved();
  bool focus();  // true when the page has the keyboard focus now
  Result<> navigate(const std::string& url);
  // The window's frame as it is now: a frameless window's drag regions may become its caption
  // (decided when the engine's web view is made, which comes after the window's setup).
  void set_decorated(bool decorated) { config_.decorations = decorated; }
  Result<> post_json(const std::string& json);
  Result<> open_devtools();
  [[nodiscard]] HWND parent() const { return parent_; }
  // The taskbar made the parent's button (anew); the parent's DPI is now `dpi` (wv2.attention.cpp).
  void taskbar_button_created();
  void dpi_changed(UINT dpi);
  // The badge the top document set through the Badging API (wv2.attention.cpp).
  void set_app_badge(const detail::AppBadge& badge);
  // The frame's title changed (the program's title bar shows it).
  void title_changed();

 private:
  WebViewHost(HWND parent, WindowEvents& events, Backend& backend)
      : parent_(parent), events_(&events), backend_(&backend) {}
  HRESULT create_environment();
  void on_environment(HRESULT error, wv2::ICoreWebView2Environment* environment);
  // Creating the web view failed after start-up: one more try, then the error dialog and exit 101.
  void start_failed(const char* what, HRESULT error);
  void on_controller(HRESULT error, wv2::ICoreWebView2Controller* controller);
  void script_added();
  void stop_system_drag_regions();
  // The drag regions as caption for the top frame's next page, at `url`: only the window's own.
  void page_drag_regions(const std::string& url);
  // What the engine's background is where the page has not painted, for the committed document
  // (core/policy/page_keys.hpp; empty before the first): the record's colour for the program's own
  // pages and before the first document, white for others.
  void paint_background(const std::string& committed_url);
  // The shell's header script's report (wv2.webview.cpp): true when `text` was one, taken or not.
  bool header_report(const std::string& text, const std::string& source);
  void on_fullscreen_changed(IUnknown* args);
  void watch_keys(wv2::ICoreWebView2Controller* controller);  // keys the engine keeps from the window
  void on_message(wv2::ICoreWebView2WebMessageReceivedEventArgs* args);
  void on_new_window(wv2::ICoreWebView2NewWindowRequestedEventArgs* args);
  void on_navigation_starting(wv2::ICoreWebView2NavigationStartingEventArgs* args);
  void on_frame_navigation_starting(wv2::ICoreWebView2NavigationStartingEventArgs* args);
  void open_outside(const std::string& url);
  void on_permission(wv2::ICoreWebView2PermissionRequestedEventArgs* args);
  void on_process_failed(wv2::ICoreWebView2ProcessFailedEventArgs* args);
  void on_navigation_completed(wv2::ICoreWebView2NavigationCompletedEventArgs* args);
  void on_content_loading(wv2::ICoreWebView2ContentLoadingEventArgs* args);
  void on_resource_requested(wv2::ICoreWebView2WebResourceRequestedEventArgs* args);
  // The program's own navigation of the top frame (known as the program's when the engine asks).
  HRESULT program_navigates(const std::wstring& url);
  void on_title_changed(IUnknown* args);
  void show_badge(bool rose);  // the badge as it is now; the button flashes when it rose
  // The page's notifications: heard of where the runtime tells of them (ICoreWebView2_24).
  void watch_notifications();
  // Downloads (wv2.downloads.cpp), where the runtime tells of them: judged by who started them, as
  // the navigations seen before tell it.
  void watch_downloads();
  void navigation_seen(const std::string& url, bool user_gesture, bool top_level);
  void on_download(wv2::ICoreWebView2DownloadStartingEventArgs* args);
  void watch_download_space(wv2::ICoreWebView2DownloadOperation* operation, const std::wstring& folder,
                            const std::string& url);
  // The question about several files from one document (the download burst rule): `key` is the
  // group the downloads are counted in; the held ones go on or are cancelled by the answer.
  void ask_about_burst(const std::string& key, const std::wstring& folder);
  // The page's script dialogs (wv2.dialogs.cpp): `settings` turns the runtime's own off once the
  // handler is in.
  void watch_dialogs(wv2::ICoreWebView2Settings* settings);
  void on_dialog(wv2::ICoreWebView2ScriptDialogOpeningEventArgs* args);
  // Navigations to other programs' schemes (wv2.external_schemes.cpp), where the runtime tells of them.
  void watch_external_schemes();
  void on_external_scheme(wv2::ICoreWebView2LaunchingExternalUriSchemeEventArgs* args);
  // The chat client's context menu (wv2.context_menu.cpp), where the runtime tells of it.
  void watch_context_menu();
  void on_context_menu(wv2::ICoreWebView2ContextMenuRequestedEventArgs* args);
  wv2::ComPtr<wv2::ICoreWebView2ContextMenuItem> open_in_browser_item(const std::string& link);
  void on_notification(wv2::ICoreWebView2NotificationReceivedEventArgs* args);
  void notification_ended(wv2::ICoreWebView2Notification* notification, NotificationBalloon::Outcome outcome);
  void forget_notification();  // the one shown is no longer ours to tell of
  void drop_notification();    // its engine is gone: its balloon goes, nobody is told
  // The program's own page, for a load of the window's origin that failed for `reason` (or a web
  // view that keeps failing: "crashed"), at a new address of its own; a try of the start address
  // later. `previous_delay_s`, when given, is the wait before the last try, which the next exceeds.
  void show_fallback(const std::string& reason, std::optional<int> previous_delay_s = std::nullopt);
  void schedule_retry();  // the next try, after the next delay
  void cancel_retry();
  void retry_now();  // while the program's own page shows
  void watch_network();
  void stop_watching_network();
  // Whether an address is that of the program's own page as last shown (its token included).
  [[nodiscard]] bool is_fallback_document(const std::string& url) const;
  // The program's own page's text when `url` is its address.
  [[nodiscard]] std::optional<std::string> fallback_document(const std::string& url) const;
  void reply(std::int64_t id, bool ok, const std::string& body);
  // Registers a handler of kind H for one of the web view's events that calls `on` with the
  // event's arguments, as long as this host lives.
  template <typename H, typename HandlerInterface, typename Args>
  void subscribe(HRESULT (STDMETHODCALLTYPE wv2::ICoreWebView2::*add)(HandlerInterface*, wv2::EventToken*),
                 void (WebViewHost::*on)(Args*), const char* what) {
    std::weak_ptr<bool> alive = alive_;
    auto* handler = H::make([this, alive, on](wv2::ICoreWebView2*, Args* args) {
      if (!alive.expired()) (this->*on)(args);
      return S_OK;
    });
    wv2::EventToken token{};
    handler_taken((view_.get()->*add)(handler, &token), what);
    handler->Release();
  }

  HWND parent_;
  WindowEvents* events_;
  Backend* backend_;
  wv2::RuntimeLocation runtime_;
  std::wstring user_data_folder_;
  std::wstring browser_arguments_;
  std::vector<std::wstring> scripts_;
  // Set while the engine takes the page's drag regions as the frameless window's caption (the
  // runtime has the setting); the page scripts are told before they run.
  wv2::ComPtr<wv2::ICoreWebView2Settings9> system_drag_regions_;
  bool page_drag_regions_ = true;  // the setting is on for the page the top frame goes to
  WindowConfig config_;
  struct SeenNavigation {
    std::string url;
    bool user_gesture = false;
    std::string top_document;  // for a top-level one: what the window showed when it began
  };
  std::deque<SeenNavigation> seen_navigations_;  // the last ones, for the downloads they may become
  std::uint64_t document_serial_ = 0;            // counts the top documents committed
  detail::DownloadBursts bursts_;
  struct HeldDownload {
    wv2::ComPtr<wv2::ICoreWebView2DownloadStartingEventArgs> args;
    wv2::ComPtr<wv2::ICoreWebView2Deferral> deferral;
    std::string url;
  };
  std::map<std::string, std::vector<HeldDownload>> burst_held_;  // per group, while its question is open
  detail::DialogRun dialogs_;                                    // the top document's run of script dialogs
  bool external_schemes_ = false;  // the runtime asks the program before launching another program
  bool devtools_ = false;  // the developer tools are on (F12 and Ctrl+Shift+I open them)
  detail::NavigationRules rules_;
  bool load_allowed_ = false;       // the current top-level load began on an allowed document
  std::string sign_in_origin_;      // a foreign https origin a sign-in redirect led to
  std::string program_navigation_;  // the program's own navigation (normalised), until it starts
  std::string loading_url_;         // where the current top-level load began
  std::string start_url_;           // the window's first address, which the tries load
  std::string fallback_page_;       // the program's own page for a page that does not load; may be empty
  std::string fallback_url_;        // its address as last shown, with that showing's random token
  UINT64 fallback_navigation_ = 0;  // the engine's id of the navigation to it
  bool showing_fallback_ = false;   // the program's own page is the committed top document
  int retry_delay_s_ = 0;
  bool backing_off_ = false;  // failed loads since a document of the network's last committed
  UINT_PTR retry_timer_ = 0;
  HANDLE network_watch_ = nullptr;  // interface changes, while the program's own page shows
  detail::UnreadBadge unread_;  // the title's count and the Badging API's badge
  TaskbarBadge badge_;
  detail::NewWindowLimiter new_windows_;
  const Context* context_ = nullptr;
  wv2::ComPtr<wv2::ICoreWebView2Environment> environment_;
  wv2::ComPtr<wv2::ICoreWebView2Controller> controller_;
  wv2::ComPtr<wv2::ICoreWebView2> view_;
  std::size_t scripts_pending_ = 0;
  bool ready_ = false;                      // scripts in force: navigations may go
  std::vector<std::wstring> pending_urls_;  // navigations asked for before the web view was ready, in order
  std::wstring current_url_;                // the last navigation, for a web view made anew
  RECT client_{};                           // the part of the parent given to the page and the strip above it
  RECT bounds_{};                           // the page's part of it
  std::unique_ptr<OriginStrip> strip_;      // shown over documents of other origins
  std::unique_ptr<TitleBar> title_bar_;     // shown over the window's own documents without the header
  std::string header_token_;                // what the shell's header script's reports carry
  std::optional<std::uint32_t> background_given_;  // the engine's background as last given (ARGB)
  std::unique_ptr<Wv2Popups> popups_;       // the popup windows the pages asked for
  bool visible_ = true;
  std::map<std::string, bool> media_answers_;  // microphone/camera, per origin, for this run
  ULONGLONG last_recovery_ = 0;  // when the page was last brought back after a process failed, or tried
  int crash_delay_s_ = 0;        // the wait before the last try while the web view keeps failing
  bool retried_start_ = false;
  std::unique_ptr<NotificationBalloon> balloon_;                    // made for the first notification shown
  wv2::ComPtr<wv2::ICoreWebView2Notification> shown_notification_;  // the page's, in the balloon now
  std::optional<wv2::EventToken> notification_close_token_;         // its CloseRequested handler
  bool balloon_refused_ = false;                                    // told once in the log
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell::platform::win32
