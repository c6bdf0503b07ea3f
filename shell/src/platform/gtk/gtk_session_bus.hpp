// The session bus, where the desktop's notification service and docks listen: connected on first
// use and kept for the life of the program; null (once, with one line in the log) when there is none.
#pragma once

#include <gio/gio.h>

#include <string>

#include "shell/log.hpp"

namespace shell::platform::gtk {

inline GDBusConnection* session_bus() {
  static GDBusConnection* bus = [] {
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (connection == nullptr) {
      log::write(std::string("shell: no session bus, so no desktop notifications or launcher progress: ") +
                 error->message);
      g_error_free(error);
    }
    return connection;
  }();
  return bus;
}

}  // namespace shell::platform::gtk
