#include "platform/gtk/wkg_attention.hpp"

#include "core/unread_count.hpp"

namespace shell::platform::gtk {

WkgAttention::WkgAttention(WebKitWebView* view, GtkWindow* window) : view_(view), window_(window) {
  g_signal_connect(view, "notify::title", G_CALLBACK(&WkgAttention::on_title), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(&WkgAttention::on_focus_in), this);
}

WkgAttention::~WkgAttention() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
}

void WkgAttention::on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<WkgAttention*>(data);
  const char* title = webkit_web_view_get_title(view);
  const int unread = detail::unread_count(title != nullptr ? title : "");
  if (unread > self->unread_ && !gtk_window_is_active(self->window_)) {
    gtk_window_set_urgency_hint(self->window_, TRUE);
  }
  self->unread_ = unread;
}

gboolean WkgAttention::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  gtk_window_set_urgency_hint(static_cast<WkgAttention*>(data)->window_, FALSE);
  return FALSE;
}

}  // namespace shell::platform::gtk
