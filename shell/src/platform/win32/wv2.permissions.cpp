// A page's permission requests on WebView2, judged by the core's rule for the origin of the document
// that asks (the engine names it). The user's question about microphone and camera is asked after
// the engine's event has returned, through a deferral, once per origin and run. No answer the
// program gives is kept in the profile (the runtime keeps them unless told not to): the next run
// decides anew, and asks anew.
#include <windows.h>

#include "platform/win32/win32_ui.hpp"
#include "platform/win32/wv2_webview.hpp"
#include "weburl/url.hpp"

namespace shell::platform::win32 {

using namespace wv2;

namespace {

// The runtime keeps an answer in the profile for later runs unless told not to (where it can be
// told: ICoreWebView2PermissionRequestedEventArgs3).
void keep_for_this_run_only(ICoreWebView2PermissionRequestedEventArgs* args) {
  ComPtr<ICoreWebView2PermissionRequestedEventArgs3> args3;
  if (SUCCEEDED(
          args->QueryInterface(kIidPermissionRequestedEventArgs3, reinterpret_cast<void**>(args3.put()))) &&
      args3)
    args3->put_SavesInProfile(FALSE);
}

}  // namespace

void WebViewHost::on_permission(ICoreWebView2PermissionRequestedEventArgs* args) {
  CoString uri;
  args->get_Uri(uri.put());
  auto page = weburl::parse(narrow(uri.get()));
  const std::string origin = page ? page->origin() : "null";
  PermissionKind kind = 0;
  args->get_PermissionKind(&kind);
  // The engine names the document that asks; no address still loading can stand in for it.
  const auto answer = detail::decide_permission(
      rules_,
      kind == kPermissionNotifications                ? detail::PermissionKind::notifications
      : kind == kPermissionMicrophone                 ? detail::PermissionKind::microphone
      : kind == kPermissionCamera                     ? detail::PermissionKind::camera
      : kind == kPermissionMultipleAutomaticDownloads ? detail::PermissionKind::multiple_downloads
                                                      : detail::PermissionKind::other,
      origin, false);
  if (answer == detail::PermissionAnswer::engine_asks) {
    args->put_State(kPermissionDefault);
    return;
  }
  keep_for_this_run_only(args);
  if (answer != detail::PermissionAnswer::ask_user) {
    args->put_State(answer == detail::PermissionAnswer::allow ? kPermissionAllow : kPermissionDeny);
    return;
  }
  if (auto known = media_answers_.find(origin); known != media_answers_.end()) {
    args->put_State(known->second ? kPermissionAllow : kPermissionDeny);
    return;
  }
  // The user decides, once per origin and run. The question is asked after this handler has
  // returned (no modal loop inside the engine's event), through a deferral.
  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(deferral.put())) || !deferral) {
    args->put_State(kPermissionDeny);
    return;
  }
  args->AddRef();
  ComPtr<ICoreWebView2PermissionRequestedEventArgs> held(args);
  std::weak_ptr<bool> alive = alive_;
  backend_->post([this, alive, held, deferral, origin] {
    bool allow = false;
    if (!alive.expired()) {
      auto known = media_answers_.find(origin);
      if (known != media_answers_.end()) {
        allow = known->second;
      } else {
        const std::wstring question = L"Allow " + widen(origin) + L" to use your microphone and camera?";
        const int answer =
            MessageBoxW(parent_, question.c_str(), L"Permission", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        // The question's loop ran the window's messages: a close may have taken this host away
        // meanwhile. Then the page is gone as well, and nothing is allowed.
        if (alive.expired()) {
          held->put_State(kPermissionDeny);
          deferral->Complete();
          return;
        }
        allow = answer == IDYES;
        media_answers_[origin] = allow;
      }
    }
    held->put_State(allow ? kPermissionAllow : kPermissionDeny);
    deferral->Complete();
  });
}

}  // namespace shell::platform::win32
