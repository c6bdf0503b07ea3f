#include "platform/gtk/wkg_attention.hpp"

#include "platform/gtk/gtk_activation.hpp"

namespace shell::platform::gtk {

WkgAttention::WkgAttention(WebKitWebView* view, GtkWindow* window, LauncherEntry& launcher,
                           DesktopNotifications& notifications)
    : view_(view), window_(window), launcher_(&launcher), notifications_(&notifications) {
  g_signal_connect(view, "notify::title", G_CALLBACK(&WkgAttention::on_title), this);
  g_signal_connect(view, "show-notification", G_CALLBACK(&WkgAttention::on_show_notification), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(&WkgAttention::on_focus_in), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(&WkgAttention::on_state), this);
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
  launcher_->set_count(badge_.count());
  if (rose && !focused()) {
    request_attention(window_, true);
    launcher_->set_urgent(true);
  }
}

bool WkgAttention::focused() const {
  // The keyboard's focus, or (on Wayland, where a seat may have no keyboard) the compositor's
  // word that the window is the active one. (On X11 the toolkit reports every window as focused
  // where the window manager does not say.)
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(window_));
  return gtk_window_is_active(window_) || (on_wayland(GTK_WIDGET(window_)) && window != nullptr &&
                                           (gdk_window_get_state(window) & GDK_WINDOW_STATE_FOCUSED) != 0);
}

void WkgAttention::clear() {
  request_attention(window_, false);
  launcher_->set_urgent(false);
}

gboolean WkgAttention::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<WkgAttention*>(data)->clear();
  return FALSE;
}

gboolean WkgAttention::on_state(GtkWidget* widget, GdkEventWindowState* event, gpointer data) {
  if (on_wayland(widget) && (event->changed_mask & event->new_window_state & GDK_WINDOW_STATE_FOCUSED) != 0) {
    static_cast<WkgAttention*>(data)->clear();
  }
  return FALSE;
}

gboolean WkgAttention::on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer data) {
  // The engine shows it; a click on it (which the engine reports) brings the window forward, for
  // as long as the window exists, with the service's token for the click.
  auto* self = static_cast<WkgAttention*>(data);
  self->notifications_->listen();
  g_signal_connect_object(notification, "clicked", G_CALLBACK(&WkgAttention::on_notification_clicked),
                          self->window_, G_CONNECT_DEFAULT);
  return FALSE;
}

void WkgAttention::on_notification_clicked(WebKitNotification*, gpointer window) {
  // With the token the notification service gave for the click, where it gave one.
  present(GTK_WINDOW(window), take_activation_token());
}

}  // namespace shell::platform::gtk
