#include "platform/gtk/wkg_attention.hpp"

#include "core/policy/notification_policy.hpp"
#include "platform/gtk/gtk_activation.hpp"
#include "platform/gtk/gtk_engine_notifications.hpp"
#include "platform/gtk/gtk_session_bus.hpp"

namespace shell::platform::gtk {

WkgAttention::WkgAttention(WebKitWebView* view, GtkWindow* window, LauncherEntry& launcher,
                           DesktopNotifications& notifications, const detail::NavigationRules& rules,
                           std::function<std::string()> committed_url)
    : view_(view),
      window_(window),
      launcher_(&launcher),
      notifications_(&notifications),
      rules_(&rules),
      committed_url_(std::move(committed_url)) {
  // A service worker's notifications are the engine's own: a click on one brings this window forward.
  EngineNotifications::watch(session_bus());
  EngineNotifications::on_click([window] { present(window, take_activation_token()); });
  g_signal_connect(view, "notify::title", G_CALLBACK(&WkgAttention::on_title), this);
  g_signal_connect(view, "show-notification", G_CALLBACK(&WkgAttention::on_show_notification), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(&WkgAttention::on_focus_in), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(&WkgAttention::on_state), this);
}

WkgAttention::~WkgAttention() {
  *alive_ = false;
  EngineNotifications::on_click({});
  for (auto& [notification, key] : shown_) {
    g_signal_handlers_disconnect_by_data(notification, this);
    notifications_->close(key);
    g_object_unref(notification);
  }
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  launcher_->set_count(0);
}

void WkgAttention::on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<WkgAttention*>(data);
  const char* title = webkit_web_view_get_title(view);
  // Only documents of the window's own origins have a say in the badge and the attention.
  self->show(self->badge_.title(*self->rules_, self->committed_url_(), title != nullptr ? title : ""));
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
  auto* self = static_cast<WkgAttention*>(data);
  // Shown by the program, as text: the engine would hand the page's title and body to the
  // notification server as they are, and servers read the body as markup (links, images).
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  const std::string summary =
      detail::notification_text(title != nullptr ? title : "", detail::kNotificationTitleChars, false);
  const std::string text =
      detail::notification_text(body != nullptr ? body : "", detail::kNotificationBodyChars, true);
  if (auto again = self->shown_.find(notification); again != self->shown_.end()) {
    self->notifications_->show(summary, text, "im.received", {}, again->second);
    return TRUE;
  }
  std::weak_ptr<bool> alive = self->alive_;
  // A click tells the page (whose "clicked" brings the window forward, below).
  DesktopNotifications::Action open{"default", "Open", [alive, notification] {
                                      if (alive.lock()) webkit_notification_clicked(notification);
                                    }};
  g_object_ref(notification);
  const DesktopNotifications::Key key =
      self->notifications_->show(summary, text, "im.received", {open}, 0, self->page_icon());
  self->shown_[notification] = key;
  self->notifications_->when_closed(key, [alive, self, notification] {
    if (!alive.lock()) return;
    // Closed on the desktop: the page hears of it as from the engine's own notifications.
    webkit_notification_close(notification);
  });
  g_signal_connect_object(notification, "clicked", G_CALLBACK(&WkgAttention::on_notification_clicked),
                          self->window_, G_CONNECT_DEFAULT);
  g_signal_connect(notification, "closed", G_CALLBACK(&WkgAttention::on_notification_closed), self);
  return TRUE;
}

std::optional<DesktopNotifications::Image> WkgAttention::page_icon() const {
  // The engine gives a notification's own icon to no one: the page's icon stands for it, when it is
  // of the page's own origin (another origin's image could make the notification look like its).
  WebKitFaviconDatabase* icons = webkit_web_context_get_favicon_database(webkit_web_view_get_context(view_));
  cairo_surface_t* surface = webkit_web_view_get_favicon(view_);
  if (icons == nullptr || surface == nullptr) return std::nullopt;
  const std::string page = committed_url_();
  gchar* uri = webkit_favicon_database_get_favicon_uri(icons, page.c_str());
  const bool allowed = uri != nullptr && detail::notification_icon_allowed(*rules_, page, uri);
  g_free(uri);
  if (!allowed) return std::nullopt;
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  if (width <= 0 || height <= 0 || width > 512 || height > 512) return std::nullopt;
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, width, height);
  if (pixbuf == nullptr) return std::nullopt;
  DesktopNotifications::Image image;
  image.width = gdk_pixbuf_get_width(pixbuf);
  image.height = gdk_pixbuf_get_height(pixbuf);
  image.rowstride = gdk_pixbuf_get_rowstride(pixbuf);
  image.has_alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const guint8* bytes = gdk_pixbuf_read_pixels(pixbuf);
  const gsize length = gdk_pixbuf_get_byte_length(pixbuf);
  image.bytes.assign(bytes, bytes + length);
  g_object_unref(pixbuf);
  return image;
}

void WkgAttention::on_notification_closed(WebKitNotification* notification, gpointer data) {
  auto* self = static_cast<WkgAttention*>(data);
  auto found = self->shown_.find(notification);
  if (found == self->shown_.end()) return;
  const DesktopNotifications::Key key = found->second;
  self->shown_.erase(found);
  g_signal_handlers_disconnect_by_data(notification, self);
  self->notifications_->close(key);  // nothing when the desktop closed it itself
  g_object_unref(notification);
}

void WkgAttention::on_notification_clicked(WebKitNotification*, gpointer window) {
  // With the token the notification service gave for the click, where it gave one.
  present(GTK_WINDOW(window), take_activation_token());
}

}  // namespace shell::platform::gtk
