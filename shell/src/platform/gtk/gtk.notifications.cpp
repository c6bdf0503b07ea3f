#include "platform/gtk/gtk_notifications.hpp"

#include <cstdio>
#include <memory>

#include "platform/gtk/gtk_session_bus.hpp"

namespace shell::platform::gtk {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// Notifications whose actions are kept for when the service reports one; the oldest go first.
constexpr std::size_t kKeptNotifications = 64;

struct PendingNotify {
  std::weak_ptr<bool> alive;
  DesktopNotifications* self;
  std::vector<DesktopNotifications::Action> actions;
};

}  // namespace

DesktopNotifications::DesktopNotifications(std::string app_name, std::string desktop_entry)
    : app_name_(std::move(app_name)), desktop_entry_(std::move(desktop_entry)) {}

DesktopNotifications::~DesktopNotifications() {
  *alive_ = false;
  if (bus_ != nullptr && subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
}

void DesktopNotifications::show(const std::string& summary, const std::string& body,
                                const std::string& category, std::vector<Action> actions) {
  if (bus_ == nullptr) {
    bus_ = session_bus();
    if (bus_ == nullptr) return;
    subscription_ = g_dbus_connection_signal_subscribe(bus_, kService, kService, nullptr, kPath, nullptr,
                                                       G_DBUS_SIGNAL_FLAGS_NONE,
                                                       &DesktopNotifications::on_signal, this, nullptr);
  }
  GVariantBuilder keys;
  g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
  for (const Action& action : actions) {
    g_variant_builder_add(&keys, "s", action.key.c_str());
    g_variant_builder_add(&keys, "s", action.label.c_str());
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(desktop_entry_.c_str()));
  g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string(category.c_str()));
  auto* pending = new PendingNotify{alive_, this, std::move(actions)};
  g_dbus_connection_call(
      bus_, kService, kPath, kService, "Notify",
      g_variant_new("(susssasa{sv}i)", app_name_.c_str(), 0U, desktop_entry_.c_str(), summary.c_str(),
                    body.c_str(), &keys, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<PendingNotify> pending(static_cast<PendingNotify*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply == nullptr) {
          std::fprintf(stderr, "shell: the desktop did not show a notification: %s\n", error->message);
          g_error_free(error);
          return;
        }
        guint32 id = 0;
        g_variant_get(reply, "(u)", &id);
        g_variant_unref(reply);
        if (pending->alive.expired() || pending->actions.empty()) return;
        auto& shown = pending->self->shown_;
        if (shown.size() >= kKeptNotifications) shown.erase(shown.begin());
        shown[id] = std::move(pending->actions);
      },
      pending);
}

void DesktopNotifications::on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar* signal, GVariant* parameters, gpointer data) {
  auto* self = static_cast<DesktopNotifications*>(data);
  const std::string name = signal;
  if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    guint32 id = 0;
    const gchar* key = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &key);
    auto found = self->shown_.find(id);
    if (found == self->shown_.end()) return;
    for (const Action& action : found->second) {
      if (action.key == key) {
        auto run = action.run;  // the action may show another notification meanwhile
        run();
        return;
      }
    }
  } else if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 id = 0;
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    self->shown_.erase(id);
  }
}

}  // namespace shell::platform::gtk
