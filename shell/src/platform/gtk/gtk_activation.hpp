// Activation on the desktop, on X11 and Wayland alike: asking for the user's attention to a window,
// bringing a window forward with the token the desktop gave for the user's click (a notification's),
// and handing addresses to other programs with a token of their own, so that a compositor which
// requires one lets them come forward. On Wayland a window cannot place itself: the compositor
// places windows and popups (moves are ignored there).
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace shell::platform::gtk {

// Whether `widget` is shown on a Wayland display.
bool on_wayland(GtkWidget* widget);

// Asks for the user's attention to `window` without taking the focus: the urgency hint on X11; on
// Wayland an activation request that no input of the user's stands behind (xdg-activation), which
// compositors show as a window asking for attention. False when the compositor has no way to ask.
bool request_attention(GtkWindow* window, bool urgent);

// Brings `window` forward, with `token` when the desktop gave one for the user's action (a
// notification's activation token): on Wayland the token the compositor checks, on X11 the startup
// id with its time.
void present(GtkWindow* window, const std::string& token);

// The activation token the notification service gave for the user's latest click on one of its
// notifications, kept for the raise or launch that click leads to (once, and for a few seconds).
void offer_activation_token(std::string token);
std::string take_activation_token();

// Hands `uri` to the program the desktop names for it (the browser, the file manager), with an
// activation token for that program: the one a notification's click gave, else one of ours (on
// Wayland in XDG_ACTIVATION_TOKEN and DESKTOP_STARTUP_ID; on X11 a startup id where the program's
// desktop entry asks for startup notification). False with `error` set when it cannot be launched.
bool launch_default_for_uri(const std::string& uri, std::string& error);

}  // namespace shell::platform::gtk
