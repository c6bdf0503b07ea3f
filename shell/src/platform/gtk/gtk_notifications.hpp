// Desktop notifications through the freedesktop notification service on the session bus, with
// actions: a notification's action runs when the user picks it (or clicks the notification, for
// the action keyed "default"). A notification can be updated in place (the service's replaces_id:
// one notification that changes, not a new one each time) and closed. Bodies are sent as the
// protocol's body markup with the text escaped, so any text shows as it is. Without a session bus or
// a notification service nothing is shown.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell::platform::gtk {

class DesktopNotifications {
 public:
  struct Action {
    std::string key;  // "default" is a click on the notification itself
    std::string label;
    std::function<void()> run;
  };
  // Names one notification of ours for its updates; 0 is none.
  using Key = std::uint64_t;
  // An image shown with a notification, as the protocol's image-data hint takes it: rows of RGB(A)
  // bytes, 8 bits a sample.
  struct Image {
    int width = 0;
    int height = 0;
    int rowstride = 0;
    bool has_alpha = false;
    std::vector<std::uint8_t> bytes;
  };

  // `app_name` is shown with each notification; `desktop_entry` names the program's desktop file
  // (without ".desktop"), from which the desktop takes its icon.
  DesktopNotifications(std::string app_name, std::string desktop_entry);
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // Shows a notification, or updates the one shown under `replaces` in place (a new one when that
  // one is gone); returns its key. `category` is one of the notification categories desktops know,
  // such as "transfer.complete". `body` is plain text.
  Key show(const std::string& summary, const std::string& body, const std::string& category,
           std::vector<Action> actions, Key replaces = 0, std::optional<Image> image = std::nullopt);
  // Takes a notification off the desktop.
  void close(Key key);
  // Listens to the notification service from now on (showing a notification of ours does it too):
  // its activation token for a click on any notification, the engine's too, is then kept for the
  // raise or launch the click leads to (gtk_activation.hpp).
  void listen() { connect(); }
  // Runs `closed` when the desktop closes the notification (the user or its timeout), not when
  // close() does.
  void when_closed(Key key, std::function<void()> closed);

  // The protocol's body markup for plain `text`: &, < and > (and quotes) escaped.
  static std::string body_markup(const std::string& text);

 private:
  struct Content {
    std::string summary;
    std::string body;
    std::string category;
    std::vector<Action> actions;
    std::optional<Image> image;
  };
  struct Shown {
    guint32 id = 0;                  // the service's, once its answer is in
    bool waiting = false;            // a Notify call is on its way
    std::optional<Content> pending;  // the latest update asked for while waiting
    bool closing = false;            // closed while waiting
    std::vector<Action> actions;
    std::function<void()> closed;
  };

  bool connect();
  void send(Key key, Content content);
  static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                        GVariant* parameters, gpointer self);

  std::string app_name_;
  std::string desktop_entry_;
  GDBusConnection* bus_ = nullptr;
  guint subscription_ = 0;
  Key next_key_ = 1;
  std::map<Key, Shown> shown_;  // until closed; the oldest go first past a bound
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell::platform::gtk
