// Navigations to schemes the system hands to other programs (mailto:, an app's protocol), as the
// runtime tells of them before launching anything (ICoreWebView2_18). The runtime's own launch and
// its own question are always stopped; what the core rule allows (core/policy/external_scheme.hpp:
// the user's press in a document of the window's own origins, a mail link, reduced by
// core/policy/mailto.hpp) is opened by the system's default handler, as a link the user follows
// to another site is. Anything else is refused with one line in the page-caused log.
#include <windows.h>

#include "core/log/page_log.hpp"
#include "core/policy/external_scheme.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/wv2_webview.hpp"

namespace shell::platform::win32 {

using namespace wv2;

void WebViewHost::watch_external_schemes() {
  external_schemes_ = false;
  ComPtr<ICoreWebView2_18> view18;
  if (FAILED(view_->QueryInterface(kIidWebView18, reinterpret_cast<void**>(view18.put()))) || !view18) return;
  std::weak_ptr<bool> alive = alive_;
  auto* handler = LaunchingExternalUriScheme::make(
      [this, alive](ICoreWebView2*, ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) {
        if (!alive.expired()) on_external_scheme(args);
        return S_OK;
      });
  EventToken token{};
  external_schemes_ =
      handler_taken(view18->add_LaunchingExternalUriScheme(handler, &token), "other programs' schemes");
  handler->Release();
}

void WebViewHost::on_external_scheme(ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) {
  // Never the runtime's launch nor its question: the program decides alone.
  args->put_Cancel(TRUE);
  CoString uri;
  CoString origin;
  BOOL user = FALSE;
  const bool told = SUCCEEDED(args->get_Uri(uri.put())) &&
                    SUCCEEDED(args->get_InitiatingOrigin(origin.put())) &&
                    SUCCEEDED(args->get_IsUserInitiated(&user));
  const std::string url = narrow(uri.get());
  const std::string from = narrow(origin.get());
  if (told && detail::decide_external_scheme(rules_, {url, from, user != FALSE}, new_windows_,
                                             static_cast<std::int64_t>(GetTickCount64())) ==
                  detail::ExternalScheme::open_outside) {
    open_outside(url);
    return;
  }
  detail::page_log("shell: refused to open `" + detail::escape_for_log(url) + "` in another program (from `" +
                   detail::escape_for_log(from) + "`" + (user != FALSE ? "" : ", without a press") + ")");
}

}  // namespace shell::platform::win32
