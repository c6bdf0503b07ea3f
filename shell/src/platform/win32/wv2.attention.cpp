// Unread attention on Windows: the unread count the page shows in its document title
// (core/policy/unread_count.hpp), or the badge its top document sets through the Badging API
// (core/policy/app_badge.hpp), is the overlay badge on the window's taskbar button, and the button
// flashes when the count rises while the window is not in the foreground. The window's title stays
// the program's own. The window passes on the taskbar's word that its button exists and its DPI.
#include <windows.h>

#include "platform/win32/win32_ui.hpp"
#include "platform/win32/wv2_webview.hpp"

namespace shell::platform::win32 {

using namespace wv2;

void WebViewHost::on_title_changed(IUnknown*) {
  CoString title;
  if (!view_ || FAILED(view_->get_DocumentTitle(title.put()))) return;
  // Only a document of the window's own origins has a say in the badge.
  CoString source;
  if (FAILED(view_->get_Source(source.put())) || source.get() == nullptr) return;
  show_badge(unread_.title(rules_, narrow(source.get()), title.get() != nullptr ? narrow(title.get()) : ""));
}

void WebViewHost::set_app_badge(const detail::AppBadge& badge) {
  show_badge(unread_.set(badge));
}

void WebViewHost::show_badge(bool rose) {
  if (rose && GetForegroundWindow() != parent_) TaskbarBadge::flash(parent_);
  badge_.show(parent_, unread_.count());
}

void WebViewHost::taskbar_button_created() {
  badge_.button_created(parent_);
}

void WebViewHost::dpi_changed(UINT dpi) {
  badge_.dpi_changed(parent_, dpi);
}

}  // namespace shell::platform::win32
