#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "core/policy/notification_policy.hpp"
#include "platform/gtk/gtk_engine_notifications.hpp"
#include "platform/gtk/gtk_notifications.hpp"

namespace shell::platform::gtk {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
// The engine's notifications whose ids are kept for a click, the oldest going first.
constexpr std::size_t kKeptIds = 64;

// Shared with the bus's own thread, where the filter runs; made once, for the life of the process
// (the filter may still be running when a connection lets it go).
struct Watch {
  std::mutex lock;
  std::set<guint32> calls;        // serials of the engine's Notify calls awaiting their answer
  std::set<guint32> ids;          // the service's ids of the engine's notifications
  std::function<void()> clicked;  // the loop thread's alone
};

Watch& watch_state() {
  static Watch* state = new Watch();
  return *state;
}

bool is_ours(GVariant* hints) {
  gboolean own = FALSE;
  return g_variant_lookup(hints, EngineNotifications::kOwnHint, "b", &own) && own;
}

// The engine's Notify call with its text made plain and its images dropped; null when it is not
// one of the engine's.
GVariant* plain_notify(GVariant* body) {
  if (body == nullptr || !g_variant_is_of_type(body, G_VARIANT_TYPE("(susssasa{sv}i)"))) return nullptr;
  const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *text = nullptr;
  guint32 replaces = 0;
  gint32 timeout = 0;
  GVariant* actions = nullptr;
  GVariant* hints = nullptr;
  g_variant_get(body, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &text, &actions, &hints,
                &timeout);
  GVariant* out = nullptr;
  if (!is_ours(hints)) {
    GVariantBuilder kept;
    g_variant_builder_init(&kept, G_VARIANT_TYPE("a{sv}"));
    GVariantIter iter;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_iter_init(&iter, hints);
    while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
      const std::string name = key;
      if (name != "image-data" && name != "image_data" && name != "image-path" && name != "image_path" &&
          name != "icon_data") {
        g_variant_builder_add(&kept, "{sv}", key, value);
      }
      g_variant_unref(value);
    }
    const std::string plain_summary =
        detail::notification_text(summary, detail::kNotificationTitleChars, false);
    const std::string plain_body = DesktopNotifications::body_markup(
        detail::notification_text(text, detail::kNotificationBodyChars, true));
    // A theme's icon name stays (the program's own icon); a file or an address is an image too.
    const char* kept_icon = std::string_view(icon).find('/') == std::string_view::npos ? icon : "";
    out = g_variant_new("(sus@s@s@as@a{sv}i)", app, replaces, kept_icon,
                        g_variant_new_string(plain_summary.c_str()), g_variant_new_string(plain_body.c_str()),
                        actions, g_variant_builder_end(&kept), timeout);
  }
  g_variant_unref(actions);
  g_variant_unref(hints);
  return out;
}

gboolean run_clicked(gpointer) {
  Watch& state = watch_state();
  if (state.clicked) {
    auto clicked = state.clicked;
    clicked();
  }
  return G_SOURCE_REMOVE;
}

GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
  Watch& state = watch_state();
  const GDBusMessageType type = g_dbus_message_get_message_type(message);
  if (!incoming) {
    // The engine's proxy sends to the service's unique name: known by its interface and member.
    if (type != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
        g_strcmp0(g_dbus_message_get_interface(message), kService) ||
        g_strcmp0(g_dbus_message_get_member(message), "Notify")) {
      return message;
    }
    GVariant* plain = plain_notify(g_dbus_message_get_body(message));
    if (plain == nullptr) return message;  // the program's own
    GError* error = nullptr;
    GDBusMessage* copy = g_dbus_message_copy(message, &error);
    if (copy == nullptr) {
      g_error_free(error);
      g_variant_unref(g_variant_ref_sink(plain));
      g_object_unref(message);
      return nullptr;  // not sent as it was
    }
    g_dbus_message_set_body(copy, plain);
    {
      std::lock_guard<std::mutex> held(state.lock);
      if (state.calls.size() >= kKeptIds) state.calls.erase(state.calls.begin());
      state.calls.insert(g_dbus_message_get_serial(message));
    }
    g_object_unref(message);
    return copy;
  }
  if (type == G_DBUS_MESSAGE_TYPE_METHOD_RETURN) {
    std::lock_guard<std::mutex> held(state.lock);
    if (state.calls.erase(g_dbus_message_get_reply_serial(message)) == 0) return message;
    GVariant* body = g_dbus_message_get_body(message);
    if (body != nullptr && g_variant_is_of_type(body, G_VARIANT_TYPE("(u)"))) {
      guint32 id = 0;
      g_variant_get(body, "(u)", &id);
      if (state.ids.size() >= kKeptIds) state.ids.erase(state.ids.begin());
      state.ids.insert(id);
    }
  } else if (type == G_DBUS_MESSAGE_TYPE_SIGNAL &&
             !g_strcmp0(g_dbus_message_get_interface(message), kService) &&
             !g_strcmp0(g_dbus_message_get_member(message), "ActionInvoked")) {
    GVariant* body = g_dbus_message_get_body(message);
    if (body == nullptr || !g_variant_is_of_type(body, G_VARIANT_TYPE("(us)"))) return message;
    guint32 id = 0;
    const gchar* action = nullptr;
    g_variant_get(body, "(u&s)", &id, &action);
    std::lock_guard<std::mutex> held(state.lock);
    if (state.ids.contains(id) && g_strcmp0(action, "default") == 0) g_idle_add(&run_clicked, nullptr);
  }
  return message;
}

}  // namespace

void EngineNotifications::watch(GDBusConnection* bus) {
  static bool watching = false;
  if (watching || bus == nullptr) return;
  watching = true;
  g_dbus_connection_add_filter(bus, &filter, nullptr, nullptr);
}

void EngineNotifications::on_click(std::function<void()> clicked) {
  watch_state().clicked = std::move(clicked);
}

}  // namespace shell::platform::gtk
