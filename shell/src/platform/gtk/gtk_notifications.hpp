// Desktop notifications through the freedesktop notification service on the session bus, with
// actions: a notification's action runs when the user picks it (or clicks the notification, for
// the action keyed "default"). Without a session bus or a notification service nothing is shown.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <map>
#include <memory>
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

  // `app_name` is shown with each notification; `desktop_entry` names the program's desktop file
  // (without ".desktop"), from which the desktop takes its icon.
  DesktopNotifications(std::string app_name, std::string desktop_entry);
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // `category` is one of the notification categories desktops know, such as "transfer.complete".
  void show(const std::string& summary, const std::string& body, const std::string& category,
            std::vector<Action> actions);

 private:
  static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                        GVariant* parameters, gpointer self);

  std::string app_name_;
  std::string desktop_entry_;
  GDBusConnection* bus_ = nullptr;
  guint subscription_ = 0;
  std::map<guint32, std::vector<Action>> shown_;  // by the service's id, until closed
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell::platform::gtk
