#include "platform/gtk/wkg_attention.hpp"

#include "core/policy/unread_count.hpp"

namespace shell::platform::gtk {

WkgAttention::WkgAttention(WebKitWebView* view, GtkWindow* window, LauncherEntry& launcher,
                           detail::NavigationRules rules, std::function<std::string()> committed_url)
    : view_(view),
      window_(window),
      launcher_(&launcher),
      rules_(std::move(rules)),
      committed_url_(std::move(committed_url)) {
  g_signal_connect(view, "notify::title", G_CALLBACK(&WkgAttention::on_title), this);
  g_signal_connect(view, "show-notification", G_CALLBACK(&WkgAttention::on_show_notification), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(&WkgAttention::on_focus_in), this);
}

WkgAttention::~WkgAttention() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  launcher_->set_count(0);
}

void WkgAttention::on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<WkgAttention*>(data);
  const char* title = webkit_web_view_get_title(view);
  const auto told =
      detail::unread_count_of(self->rules_, self->committed_url_(), title != nullptr ? title : "");
  if (!told) return;
  const int unread = *told;
  if (unread > self->unread_ && !gtk_window_is_active(self->window_)) {
    gtk_window_set_urgency_hint(self->window_, TRUE);
  }
  self->unread_ = unread;
  self->launcher_->set_count(unread);
}

gboolean WkgAttention::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  gtk_window_set_urgency_hint(static_cast<WkgAttention*>(data)->window_, FALSE);
  return FALSE;
}

gboolean WkgAttention::on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer data) {
  // The engine shows it; a click on it (which the engine reports) brings the window forward, for
  // as long as the window exists.
  g_signal_connect_object(notification, "clicked", G_CALLBACK(&WkgAttention::on_notification_clicked),
                          static_cast<WkgAttention*>(data)->window_, G_CONNECT_DEFAULT);
  return FALSE;
}

void WkgAttention::on_notification_clicked(WebKitNotification*, gpointer window) {
  gtk_window_present_with_time(GTK_WINDOW(window), GDK_CURRENT_TIME);
}

}  // namespace shell::platform::gtk
