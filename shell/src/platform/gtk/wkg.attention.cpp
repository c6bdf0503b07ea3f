#include "platform/gtk/wkg_attention.hpp"

namespace shell::platform::gtk {

WkgAttention::WkgAttention(WebKitWebView* view, GtkWindow* window, LauncherEntry& launcher)
    : view_(view), window_(window), launcher_(&launcher) {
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
  self->show(self->badge_.title(title != nullptr ? title : ""));
}

void WkgAttention::set_app_badge(const detail::AppBadge& badge) {
  show(badge_.set(badge));
}

void WkgAttention::document_committed() {
  show(badge_.document_committed());
}

void WkgAttention::show(bool rose) {
  if (rose && !gtk_window_is_active(window_)) gtk_window_set_urgency_hint(window_, TRUE);
  launcher_->set_count(badge_.count());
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
