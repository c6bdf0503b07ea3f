// The page's own notifications (new Notification(...)) on Windows. A runtime with ICoreWebView2_24
// tells the host of each one; the service's are taken from the engine and shown as a balloon of
// the notification area, so that a click on one brings the window forward and reaches the page.
// Any other sender's, and every one on an older runtime or where the notification area refuses
// the balloon, the engine shows with its own UI. One of ours shows at a time: a newer one takes
// the older's place, and the page is told the older one closed.
#include <windows.h>

#include "core/policy/notification_policy.hpp"
#include "platform/win32/win32_notification_balloon.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/wv2_webview.hpp"
#include "shell/log.hpp"

namespace shell::platform::win32 {

using namespace wv2;

namespace {

// The program's own small icon: the window's, else the executable's; the system copies it.
HICON program_icon(HWND window) {
  auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
  if (icon == nullptr) {
    icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32512), IMAGE_ICON,
                                         GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                         LR_SHARED));
  }
  return icon != nullptr ? icon : LoadIconW(nullptr, MAKEINTRESOURCEW(32512) /* IDI_APPLICATION */);
}

std::wstring window_title(HWND window) {
  wchar_t title[128] = {};
  GetWindowTextW(window, title, 128);
  return title;
}

}  // namespace

void WebViewHost::watch_notifications() {
  ComPtr<ICoreWebView2_24> view24;
  if (FAILED(view_->QueryInterface(kIidWebView24, reinterpret_cast<void**>(view24.put()))) || !view24)
    return;  // an older runtime: the engine shows them all
  std::weak_ptr<bool> alive = alive_;
  auto* handler = NotificationReceived::make(
      [this, alive](ICoreWebView2*, ICoreWebView2NotificationReceivedEventArgs* args) {
        if (!alive.expired()) on_notification(args);
        return S_OK;
      });
  EventToken token{};
  handler_taken(view24->add_NotificationReceived(handler, &token), "the page's notifications");
  handler->Release();
}

void WebViewHost::on_notification(ICoreWebView2NotificationReceivedEventArgs* args) {
  CoString sender;
  args->get_SenderOrigin(sender.put());
  if (!detail::shows_notification_itself(rules_, narrow(sender.get()))) return;  // left to the engine
  ComPtr<ICoreWebView2Notification> notification;
  if (FAILED(args->get_Notification(notification.put())) || !notification) return;
  CoString title;
  CoString body;
  notification->get_Title(title.put());
  notification->get_Body(body.put());
  if (!balloon_)
    balloon_ = std::make_unique<NotificationBalloon>(program_icon(parent_), window_title(parent_));
  // The page's text as text: no bidi or format controls that would reorder or hide what the
  // balloon says, no control characters, cut to a sane length (the balloon cuts it further).
  const std::wstring title_text = widen(detail::notification_text(
      title.get() != nullptr ? narrow(title.get()) : "", detail::kNotificationTitleChars, false));
  const std::wstring body_text = widen(detail::notification_text(
      body.get() != nullptr ? narrow(body.get()) : "", detail::kNotificationBodyChars, true));
  std::weak_ptr<bool> alive = alive_;
  ICoreWebView2Notification* shown = notification.get();
  const bool taken =
      balloon_->show(title_text, body_text, [this, alive, shown](NotificationBalloon::Outcome outcome) {
        if (!alive.expired()) notification_ended(shown, outcome);
      });
  if (!taken) {
    // Not handled: the engine shows it, and only the click on the window's own page is lost.
    if (!balloon_refused_)
      log::write("shell: the notification area took no balloon: the engine shows the page's notification");
    balloon_refused_ = true;
    return;
  }
  args->put_Handled(TRUE);
  ComPtr<ICoreWebView2Notification> earlier = shown_notification_;
  forget_notification();
  if (earlier) earlier->ReportClosed();  // its balloon has gone for this one
  shown_notification_ = notification;
  auto* close_handler =
      NotificationCloseRequested::make([this, alive](ICoreWebView2Notification* closed, IUnknown*) {
        // The page closed it (notification.close()): its balloon goes, and the page is told nothing.
        if (!alive.expired() && closed == shown_notification_.get()) {
          forget_notification();
          if (balloon_) balloon_->remove();
        }
        return S_OK;
      });
  EventToken token{};
  if (SUCCEEDED(notification->add_CloseRequested(close_handler, &token))) notification_close_token_ = token;
  close_handler->Release();
  notification->ReportShown();
}

void WebViewHost::notification_ended(ICoreWebView2Notification* notification,
                                     NotificationBalloon::Outcome outcome) {
  if (notification != shown_notification_.get()) return;
  ComPtr<ICoreWebView2Notification> ended = shown_notification_;
  forget_notification();
  if (outcome == NotificationBalloon::Outcome::clicked) {
    // The window comes forward before the page hears of the click.
    if (IsIconic(parent_)) ShowWindow(parent_, SW_RESTORE);
    SetForegroundWindow(parent_);
    ended->ReportClicked();
  } else {
    ended->ReportClosed();
  }
}

void WebViewHost::forget_notification() {
  if (shown_notification_ && notification_close_token_)
    shown_notification_->remove_CloseRequested(*notification_close_token_);
  notification_close_token_.reset();
  shown_notification_.reset();
}

void WebViewHost::drop_notification() {
  // The engine that made it is gone: nothing can be told of it any more.
  notification_close_token_.reset();
  shown_notification_.reset();
  if (balloon_) balloon_->remove();
}

}  // namespace shell::platform::win32
