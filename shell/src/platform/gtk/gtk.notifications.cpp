/*
 * Shows, updates and closes desktop notifications over the session bus and runs the callbacks tied
 * to them. Callers hold keys of our own, because the service gives its id only in the asynchronous
 * reply to Notify. Until that reply comes the entry in shown_ is marked waiting, and an update or
 * close asked for meanwhile is stored there and carried out by the reply handler. The service's
 * signals come back through on_signal, which finds the entry by the service's id.
 */
#include <cstdio>
#include <memory>

#include "core/log/page_log.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/gtk/gtk_engine_notifications.hpp"
#include "platform/gtk/gtk_notifications.hpp"
#include "platform/gtk/gtk_activation.hpp"
#include "platform/gtk/gtk_session_bus.hpp"
#include "shell/log.hpp"

namespace shell::platform::gtk {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// Notifications whose actions are kept for when the service reports one; the oldest go first.
constexpr std::size_t kKeptNotifications = 64;

// What the reply to a Notify needs. self may be used only while alive has not expired; the entry
// is named by key since it can be gone from shown_ by then.
struct PendingNotify {
  std::weak_ptr<bool> alive;
  DesktopNotifications* self;
  DesktopNotifications::Key key;
};

}  // namespace

DesktopNotifications::DesktopNotifications(std::string app_name, std::string desktop_entry)
    : app_name_(std::move(app_name)), desktop_entry_(std::move(desktop_entry)) {}

DesktopNotifications::~DesktopNotifications() {
  *alive_ = false;
  if (bus_ != nullptr && subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
}

// The service may read the body as markup, so characters such as < and & are escaped to appear as
// typed. The summary is sent without this.
std::string DesktopNotifications::body_markup(const std::string& text) {
  gchar* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
  std::string out = escaped;
  g_free(escaped);
  return out;
}

bool DesktopNotifications::connect() {
  if (bus_ != nullptr) return true;
  bus_ = session_bus();
  if (bus_ == nullptr) return false;
  // The null member subscribes to every signal of the interface, so on_signal has to tell them
  // apart by name.
  subscription_ = g_dbus_connection_signal_subscribe(bus_, kService, kService, nullptr, kPath, nullptr,
                                                     G_DBUS_SIGNAL_FLAGS_NONE,
                                                     &DesktopNotifications::on_signal, this, nullptr);
  return true;
}

// Returns 0 when there is no bus. A key in replaces that is no longer known, for example one
// dropped at the limit of 64, gives a new notification under a new key. Dropping an entry only
// forgets its callbacks and id; it does not close what is on the screen.
DesktopNotifications::Key DesktopNotifications::show(const std::string& summary, const std::string& body,
                                                     const std::string& category, std::vector<Action> actions,
                                                     Key replaces, std::optional<Image> image) {
  if (!connect()) return 0;
  Key key = replaces;
  if (key == 0 || !shown_.contains(key)) {
    key = next_key_++;
    if (shown_.size() >= kKeptNotifications) shown_.erase(shown_.begin());
    shown_[key] = Shown{};
  }
  send(key, Content{summary, body, category, std::move(actions), std::move(image)});
  return key;
}

// Keeps at most one Notify per key under way. Of the updates that arrive while it waits only the
// last survives: with 10%, 20% and 30% sent in one wait, 30% alone follows.
void DesktopNotifications::send(Key key, Content content) {
  Shown& shown = shown_[key];
  if (shown.waiting) {
    // The service has not said yet which id it gave: the update goes once it has, as a replacement.
    shown.pending = std::move(content);
    return;
  }
  GVariantBuilder keys;
  g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
  // The protocol wants one flat list in which each action's key is followed by its label.
  for (const Action& action : content.actions) {
    g_variant_builder_add(&keys, "s", action.key.c_str());
    g_variant_builder_add(&keys, "s", action.label.c_str());
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(desktop_entry_.c_str()));
  g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string(content.category.c_str()));
  // The filter on the engine's notifications lets a call with this hint through unchanged; without
  // it the image would be dropped and the body escaped a second time.
  g_variant_builder_add(&hints, "{sv}", EngineNotifications::kOwnHint, g_variant_new_boolean(TRUE));
  if (const auto& image = content.image; image && !image->bytes.empty()) {
    GVariant* bytes =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, image->bytes.data(), image->bytes.size(), 1);
    // 8 is the bits per sample, followed by the channels: 4 with alpha, 3 without.
    g_variant_builder_add(&hints, "{sv}", "image-data",
                          g_variant_new("(iiibii@ay)", image->width, image->height, image->rowstride,
                                        image->has_alpha, 8, image->has_alpha ? 4 : 3, bytes));
  }
  shown.waiting = true;
  // Moved only after the loop above has read them. A click on the notification being replaced
  // already runs the new actions.
  shown.actions = std::move(content.actions);
  const std::string body = body_markup(content.body);
  g_dbus_connection_call(
      bus_, kService, kPath, kService, "Notify",
      g_variant_new("(susssasa{sv}i)", app_name_.c_str(), shown.id, desktop_entry_.c_str(),
                    content.summary.c_str(), body.c_str(), &keys, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<PendingNotify> pending(static_cast<PendingNotify*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        guint32 id = 0;
        if (reply == nullptr) {
          // A page's notifications and each running download's progress come here: one limit for all.
          detail::page_log("shell: the desktop did not show a notification: " +
                           detail::escape_for_log(error->message));
          g_error_free(error);
        } else {
          g_variant_get(reply, "(u)", &id);
          g_variant_unref(reply);
        }
        // The call is finished above even when the object is gone, so that the reply or error is
        // freed; from here on self is needed.
        if (pending->alive.expired()) return;
        auto& all = pending->self->shown_;
        auto found = all.find(pending->key);
        if (found == all.end()) return;
        Shown& shown = found->second;
        shown.waiting = false;
        // A failed call leaves the old id, so a later update still replaces the notification on
        // the screen.
        if (id != 0) shown.id = id;
        // waiting is already false here, so close goes through. It comes before a pending update,
        // which would only show the notification again.
        if (shown.closing) {
          pending->self->close(pending->key);
        } else if (shown.pending) {
          Content next = std::move(*shown.pending);
          shown.pending.reset();
          pending->self->send(pending->key, std::move(next));
        }
      },
      new PendingNotify{alive_, this, key});
}

// Without a reply there may be no id to close yet, so the wish is noted for the reply handler.
// Otherwise the entry goes before the call, and the NotificationClosed that follows no longer
// finds a closed callback to run.
void DesktopNotifications::close(Key key) {
  auto found = shown_.find(key);
  if (found == shown_.end()) return;
  if (found->second.waiting) {
    found->second.closing = true;
    found->second.pending.reset();
    return;
  }
  const guint32 id = found->second.id;
  shown_.erase(found);
  if (id == 0 || bus_ == nullptr) return;
  g_dbus_connection_call(bus_, kService, kPath, kService, "CloseNotification", g_variant_new("(u)", id),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void DesktopNotifications::when_closed(Key key, std::function<void()> closed) {
  if (auto found = shown_.find(key); found != shown_.end()) found->second.closed = std::move(closed);
}

void DesktopNotifications::on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar* signal, GVariant* parameters, gpointer data) {
  auto* self = static_cast<DesktopNotifications*>(data);
  const std::string name = signal;
  if (name == "ActivationToken" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    // Sent just before the action the user's click invoked (of ours or of the engine's
    // notifications): the raise or launch that the click leads to hands it on.
    guint32 id = 0;
    const gchar* token = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &token);
    offer_activation_token(token);
    return;
  }
  if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    guint32 id = 0;
    const gchar* key = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &key);
    // An id that matches no entry, such as that of an engine's notification, is passed over.
    for (auto& [ours, shown] : self->shown_) {
      if (shown.id != id) continue;
      for (const Action& action : shown.actions) {
        if (action.key == key) {
          auto run = action.run;  // the action may show or close notifications meanwhile
          run();
          // The action may have changed shown_, so the loops must not go on.
          return;
        }
      }
      return;
    }
  } else if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 id = 0;
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    std::vector<std::function<void()>> told;
    std::erase_if(self->shown_, [id, &told](const auto& entry) {
      // A waiting entry stays: if id 7 closes while its replacement is under way, the reply still
      // needs the entry to store the new id.
      if (entry.second.id != id || entry.second.waiting) return false;
      if (entry.second.closed) told.push_back(entry.second.closed);
      return true;
    });
    // Run only after the erasing is done, since a callback that changed shown_ during it would
    // break the iteration.
    for (auto& closed : told) closed();  // each may show or close notifications
  }
}

}  // namespace shell::platform::gtk
