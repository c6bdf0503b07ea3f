// The program's own page when the window's page cannot be loaded: shown in place of the engine's
// error page (which is turned off) for failures of the network or the certificate with no HTTP
// status (core/policy/load_failure.hpp); an HTTP error shows the server's own page, and a navigation that
// became a download or that another replaced changes nothing. The page is served at the local
// origin under an address that carries a random token drawn anew for each showing, so the program
// knows its own document by that address alone; the failed address and why travel as its query.
// The window's start address is tried again after 2 s, then twice as long each time, up to a
// minute, and at once when a network interface changes; the page stays (its window controls
// answering) until another document commits, and a successful load ends the tries. A try that
// fails after the engine committed an error document of its own brings the page anew; the delay
// goes on growing all the same while the failures are of the start address and no document of
// the network's has committed in between.
#include <winsock2.h>
// After winsock2.h:
#include <windows.h>
#include <ws2ipdef.h>
// After windows.h:
#include <iphlpapi.h>

#include <functional>
#include <map>
#include <random>

#include "core/policy/fallback_page.hpp"
#include "core/policy/load_failure.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/win32/win32_system_dll.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/wv2_webview.hpp"
#include "shell/log.hpp"
#include "weburl/url.hpp"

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

// The engine's error status in the core's terms.
detail::LoadFailure load_failure_of(WebErrorStatus status) {
  if (status >= kWebErrorCertificateFirst && status <= kWebErrorCertificateLast)
    return detail::LoadFailure::certificate;
  switch (status) {
    case kWebErrorHostNameNotResolved:
      return detail::LoadFailure::name_not_resolved;
    case kWebErrorCannotConnect:
      return detail::LoadFailure::cannot_connect;
    case kWebErrorTimeout:
      return detail::LoadFailure::timed_out;
    case kWebErrorDisconnected:
      return detail::LoadFailure::disconnected;
    case kWebErrorServerUnreachable:
      return detail::LoadFailure::unreachable;
    case kWebErrorConnectionReset:
      return detail::LoadFailure::connection_reset;
    case kWebErrorConnectionAborted:
      return detail::LoadFailure::aborted;
    case kWebErrorOperationCanceled:
      return detail::LoadFailure::canceled;
    default:
      return detail::LoadFailure::other;
  }
}

// 16 random bytes as hex.
std::string draw_token() {
  std::random_device source;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 4; ++i) {
    const auto word = static_cast<std::uint32_t>(source());
    for (int b = 0; b < 8; ++b) token.push_back(kHex[(word >> (4 * b)) & 0xF]);
  }
  return token;
}

// Whether two addresses are the same once parsed (the engine reports them serialised).
bool same_address(const std::string& a, const std::string& b) {
  auto x = weburl::parse(a);
  auto y = weburl::parse(b);
  return x && y ? x->href() == y->href() : a == b;
}

}  // namespace

bool WebViewHost::is_fallback_document(const std::string& url) const {
  return !fallback_url_.empty() && url == fallback_url_;
}

void WebViewHost::on_navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args) {
  UINT64 id = 0;
  args->get_NavigationId(&id);
  if (title_bar_) title_bar_->completed();
  if (fallback_navigation_ != 0 && id == fallback_navigation_) return;  // our own page came up
  BOOL success = FALSE;
  args->get_IsSuccess(&success);
  if (success != FALSE) {
    if (detail::is_home_or_local(rules_, loading_url_)) {
      backing_off_ = false;
      retry_delay_s_ = 0;
      cancel_retry();
      stop_watching_network();
    }
    return;
  }
  WebErrorStatus status = 0;
  args->get_WebErrorStatus(&status);
  int http_status = 0;
  ComPtr<ICoreWebView2NavigationCompletedEventArgs2> args2;
  if (SUCCEEDED(
          args->QueryInterface(kIidNavigationCompletedEventArgs2, reinterpret_cast<void**>(args2.put()))) &&
      args2) {
    args2->get_HttpStatusCode(&http_status);
  }
  const auto reason = detail::offline_reason(load_failure_of(status), http_status);
  // Only a load of the window's own origins that failed for want of the network (or of a valid
  // certificate) has the program's page in its place.
  if (!reason || fallback_page_.empty() || !detail::is_home_or_local(rules_, loading_url_)) return;
  if (showing_fallback_) {
    schedule_retry();  // a try failed while the page shows: it stays, the next try comes later
    return;
  }
  show_fallback(std::string(*reason));
}

void WebViewHost::show_fallback(const std::string& reason, std::optional<int> previous_delay_s) {
  log::write("shell: the window's page did not load (" + reason + "); showing the program's own page");
  fallback_url_ = rules_.local_scheme + "://" + rules_.local_host + "/offline-" + draw_token() +
                  detail::fallback_query(start_url_, reason);
  fallback_navigation_ = 0;
  if (view_ && ready_) {
    program_navigates(widen(fallback_url_));
  } else {
    pending_urls_.push_back(widen(fallback_url_));  // the first page of the web view being made
  }
  if (previous_delay_s) {
    retry_delay_s_ = *previous_delay_s;
  } else if (!backing_off_ || !same_address(loading_url_, start_url_)) {
    retry_delay_s_ = 0;
  }
  backing_off_ = true;
  schedule_retry();
  watch_network();
}

void WebViewHost::schedule_retry() {
  retry_delay_s_ = detail::next_retry_delay_s(retry_delay_s_);
  log::write("shell: the window's address is tried again in " + std::to_string(retry_delay_s_) + " s");
  cancel_retry();
  std::weak_ptr<bool> alive = alive_;
  retry_timer_ = SetTimer(nullptr, 0, static_cast<UINT>(retry_delay_s_) * 1000, &on_timer);
  timers()[retry_timer_] = [this, alive] {
    if (alive.expired()) return;
    retry_timer_ = 0;
    retry_now();
  };
}

void WebViewHost::retry_now() {
  if (!view_ || !ready_) {
    // A web view still being made (after its browser process ended): the try comes later.
    if (!fallback_url_.empty()) schedule_retry();
    return;
  }
  if (!showing_fallback_) return;
  cancel_retry();
  last_recovery_ = GetTickCount64();
  // The window's start address: the address that failed may have been anywhere on the way.
  current_url_ = widen(start_url_);
  program_navigates(current_url_);
}

std::optional<std::string> WebViewHost::fallback_document(const std::string& url) const {
  if (!is_fallback_document(url)) return std::nullopt;
  return fallback_page_;
}

void WebViewHost::watch_network() {
  if (network_watch_ != nullptr) return;
  // From the system folder's iphlpapi.dll. Called on a thread of the system's; the host outlives
  // it (the watch is cancelled, and waited for, in the destructor).
  using Notify = DWORD(WINAPI*)(ADDRESS_FAMILY, PIPINTERFACE_CHANGE_CALLBACK, PVOID, BOOLEAN, HANDLE*);
  static const auto notify = system_function<Notify>(L"iphlpapi.dll", "NotifyIpInterfaceChange");
  if (notify == nullptr) return;
  auto on_change = [](PVOID context, PMIB_IPINTERFACE_ROW, MIB_NOTIFICATION_TYPE) {
    auto* self = static_cast<WebViewHost*>(context);
    std::weak_ptr<bool> alive = self->alive_;
    self->backend_->post([self, alive] {
      if (!alive.expired()) self->retry_now();
    });
  };
  if (notify(AF_UNSPEC, on_change, this, FALSE, &network_watch_) != NO_ERROR) network_watch_ = nullptr;
}

void WebViewHost::stop_watching_network() {
  if (network_watch_ == nullptr) return;
  using Cancel = DWORD(WINAPI*)(HANDLE);
  static const auto cancel = system_function<Cancel>(L"iphlpapi.dll", "CancelMibChangeNotify2");
  if (cancel != nullptr) cancel(network_watch_);
  network_watch_ = nullptr;
}

void WebViewHost::cancel_retry() {
  if (retry_timer_ == 0) return;
  KillTimer(nullptr, retry_timer_);
  timers().erase(retry_timer_);
  retry_timer_ = 0;
}

}  // namespace shell::platform::win32
