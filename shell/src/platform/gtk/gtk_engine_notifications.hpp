// The notifications the engine shows on its own, through the same freedesktop service on the
// session bus: a service worker's (registration.showNotification) reach no web view, so the program
// is never asked about them. They are found on the program's own bus connection as they leave: their
// title and body are made plain text as the page's are (core/policy/notification_policy.hpp), their
// images dropped (the engine does not say where an image came from), and a click on one brings the
// window forward, as a click on one of the page's does. The engine still dispatches the click to the
// worker (its notificationclick) itself.
#pragma once

#include <gio/gio.h>

#include <functional>

namespace shell::platform::gtk {

class EngineNotifications {
 public:
  // The hint that marks a notification of the program's own (DesktopNotifications), which this
  // leaves alone.
  static constexpr const char* kOwnHint = "x-shell-own";

  // Watches `bus` (the connection the engine shares with the program) from now on; a second call
  // does nothing. Without a bus nothing is watched.
  static void watch(GDBusConnection* bus);
  // What a click on one of the engine's notifications does (on the loop thread), for as long as
  // it is set; an empty one clears it.
  static void on_click(std::function<void()> clicked);
};

}  // namespace shell::platform::gtk
