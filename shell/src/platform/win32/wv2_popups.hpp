// The window's popups on WebView2: what a page's request for a new window gets (core/
// new_window_policy.hpp decides), and the popup windows the program makes for the requests that
// get one. A popup is a framed window of the system owned by the main window, with a second web
// view of the same environment (so the same profile) handed to the engine through the request's
// deferral, which keeps `window.opener`. Its web view gets no page script and no message handler;
// its top frame goes to https only, its own requests are judged by the same rule, and it closes
// when its page asks, when the user closes it, when the document that opened it goes away, and
// with the main window. The program's strip at its top always names the origin it shows.
// Not for: the main web view's own navigations (wv2.navigation.cpp).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/policy/navigation_policy.hpp"
#include "core/policy/new_window_policy.hpp"
#include "platform/backend.hpp"
#include "platform/win32/win32_origin_strip.hpp"
#include "platform/win32/wv2_handler.hpp"

namespace shell::platform::win32 {

// The features a request asked for, as far as the engine tells them: none (every bar shown, no
// size) when it tells nothing.
detail::RequestedFeatures requested_features(wv2::ICoreWebView2NewWindowRequestedEventArgs* args);

// The address of the document that asked for a new window: the asking frame's own when the engine
// tells it (a same-origin frame counts, a foreign one does not), else the sender's top document.
std::string requester_of(wv2::ICoreWebView2* sender, wv2::ICoreWebView2NewWindowRequestedEventArgs* args);

class Wv2Popups {
 public:
  // `owner` is the main window; `open_outside` hands an address to the system's default handler.
  Wv2Popups(HWND owner, detail::NavigationRules rules, detail::NewWindowLimiter& limiter, Backend& backend,
            std::function<void(const std::string&)> open_outside);
  ~Wv2Popups();  // every popup closes with the main window
  Wv2Popups(const Wv2Popups&) = delete;
  Wv2Popups& operator=(const Wv2Popups&) = delete;

  // A new-window request of the main web view (`sender`) or of a popup's: decided and acted on.
  // A popup's web view is made in `environment`, the sender's own.
  void request(wv2::ICoreWebView2* sender, wv2::ICoreWebView2NewWindowRequestedEventArgs* args,
               wv2::ICoreWebView2Environment* environment);
  // A new document commits in `view` (the main web view or a popup's): the popups it opened go.
  void committed(wv2::ICoreWebView2* view);
  [[nodiscard]] std::size_t count() const { return popups_.size(); }

 private:
  struct Popup;
  static LRESULT CALLBACK popup_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void make(wv2::ICoreWebView2* opener, wv2::ICoreWebView2NewWindowRequestedEventArgs* args,
            wv2::ICoreWebView2Environment* environment, const detail::RequestedFeatures& features,
            const std::string& url);
  void on_controller(Popup* popup, HRESULT error, wv2::ICoreWebView2Controller* controller);
  void fit(Popup& popup);
  Popup* find(HWND hwnd);
  Popup* find(wv2::ICoreWebView2* view);
  // Closes the popup and those it opened; `why` is logged when given.
  void close(Popup* popup, const char* why);
  void close_opened_by(wv2::ICoreWebView2* opener, const char* why);

  HWND owner_;
  detail::NavigationRules rules_;
  detail::NewWindowLimiter* limiter_;
  Backend* backend_;
  std::function<void(const std::string&)> open_outside_;
  std::vector<std::unique_ptr<Popup>> popups_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell::platform::win32
