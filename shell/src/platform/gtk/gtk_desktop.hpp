// What the program shows of itself on the desktop outside its windows: notifications, and its
// entry in docks and panels. One for the program, shared by its windows.
#pragma once

#include <string>

#include "platform/gtk/gtk_launcher_entry.hpp"
#include "platform/gtk/gtk_notifications.hpp"

namespace shell::platform::gtk {

struct Desktop {
  // `identifier` names the program's desktop file (identifier + ".desktop").
  Desktop(const std::string& product_name, const std::string& identifier)
      : notifications(product_name, identifier), launcher(identifier) {}

  DesktopNotifications notifications;
  LauncherEntry launcher;
};

}  // namespace shell::platform::gtk
