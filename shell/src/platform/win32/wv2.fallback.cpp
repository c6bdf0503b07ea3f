// The program's own page when the window's page cannot be loaded: shown in place of the engine's
// error page (which is turned off), from the page's text, since the embedded-file origin is not
// served on this platform. The failed address and why travel as the query the page reads, on its
// root element's data-shell-query attribute (a document made from text has no address of its own).
// The page's calls count as calls of the local origin while it is shown. The address is tried
// again after 2 s, then twice as long each time, up to a minute, and at once when a network
// interface changes (a network comes back); a successful load ends the tries.
#include <winsock2.h>
// After winsock2.h:
#include <ws2ipdef.h>
#include <windows.h>
// After windows.h:
#include <iphlpapi.h>

#include <cstdio>
#include <functional>
#include <map>

#include "core/fallback_page.hpp"
#include "core/page_message.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/wv2_webview.hpp"

namespace shell::platform::win32 {

using namespace wv2;

namespace {

// One-shot timers on this thread's message loop.
std::map<UINT_PTR, std::function<void()>>& timers() {
  static std::map<UINT_PTR, std::function<void()>> tasks;
  return tasks;
}

void CALLBACK on_timer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  auto it = timers().find(id);
  if (it == timers().end()) return;
  auto task = std::move(it->second);
  timers().erase(it);
  task();
}

const char* reason_of(WebErrorStatus status) {
  if (status >= kWebErrorCertificateFirst && status <= kWebErrorCertificateLast) return "tls";
  if (status == kWebErrorHostNameNotResolved) return "resolve";
  if (status == kWebErrorCannotConnect) return "refused";
  if (status == kWebErrorTimeout) return "timeout";
  return "network";
}

}  // namespace

bool WebViewHost::is_fallback_document(const std::string& url) const {
  return url == "about:blank" || url.starts_with("data:text/html");
}

void WebViewHost::on_navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args) {
  if (showing_fallback_) return;  // our own page came up; the tries go on
  BOOL success = FALSE;
  args->get_IsSuccess(&success);
  if (success != FALSE) {
    if (detail::is_home_or_local(rules_, loading_url_)) {
      retry_delay_s_ = 0;
      cancel_retry();
      stop_watching_network();
    }
    return;
  }
  WebErrorStatus status = 0;
  args->get_WebErrorStatus(&status);
  // A load that another one replaced, or one of a page that is not the window's own, has no page
  // of ours to show.
  if (status == kWebErrorOperationCanceled || fallback_page_.empty()) return;
  if (!detail::is_home_or_local(rules_, loading_url_)) return;
  show_fallback(loading_url_, reason_of(status));
}

void WebViewHost::show_fallback(const std::string& url, const char* reason) {
  std::string page = fallback_page_;
  const std::string query = detail::fallback_query(url, reason);
  const std::size_t root = page.find("<html");
  if (root != std::string::npos) page.insert(root + 5, " data-shell-query=\"" + query + "\"");
  std::fprintf(stderr, "shell: the window's page did not load (%s); showing the program's own page\n",
               reason);
  failed_url_ = url;
  expecting_fallback_ = true;
  view_->NavigateToString(widen(page).c_str());
  retry_delay_s_ = detail::next_retry_delay_s(retry_delay_s_);
  cancel_retry();
  std::weak_ptr<bool> alive = alive_;
  retry_timer_ = SetTimer(nullptr, 0, static_cast<UINT>(retry_delay_s_) * 1000, &on_timer);
  timers()[retry_timer_] = [this, alive] {
    if (alive.expired()) return;
    retry_timer_ = 0;
    retry_now();
  };
  watch_network();
}

void WebViewHost::retry_now() {
  if (!showing_fallback_ || !view_ || failed_url_.empty()) return;
  cancel_retry();
  current_url_ = widen(failed_url_);
  view_->Navigate(current_url_.c_str());
}

void WebViewHost::watch_network() {
  if (network_watch_ != nullptr) return;
  // Called on a thread of the system's; the host outlives it (the watch is cancelled, and waited
  // for, in the destructor).
  auto on_change = [](PVOID context, PMIB_IPINTERFACE_ROW, MIB_NOTIFICATION_TYPE) {
    auto* self = static_cast<WebViewHost*>(context);
    std::weak_ptr<bool> alive = self->alive_;
    self->backend_->post([self, alive] {
      if (!alive.expired()) self->retry_now();
    });
  };
  if (NotifyIpInterfaceChange(AF_UNSPEC, on_change, this, FALSE, &network_watch_) != NO_ERROR) {
    network_watch_ = nullptr;
  }
}

void WebViewHost::stop_watching_network() {
  if (network_watch_ == nullptr) return;
  CancelMibChangeNotify2(network_watch_);
  network_watch_ = nullptr;
}

void WebViewHost::cancel_retry() {
  if (retry_timer_ == 0) return;
  KillTimer(nullptr, retry_timer_);
  timers().erase(retry_timer_);
  retry_timer_ = 0;
}

}  // namespace shell::platform::win32
