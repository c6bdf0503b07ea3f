#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>

#include "xdg-activation-v1-client-protocol.h"
#endif

#include <string>

#include "platform/gtk/gtk_activation.hpp"

namespace shell::platform::gtk {
namespace {

struct OfferedToken {
  std::string token;
  gint64 at = 0;
};
OfferedToken offered;  // the loop thread's
constexpr gint64 kTokenKeptUs = 10 * G_USEC_PER_SEC;

#ifdef GDK_WINDOWING_WAYLAND
// The compositor's activation manager, bound once on an event queue of our own (GTK's queue stays
// GTK's); none when the compositor lacks it.
struct Activation {
  wl_display* display = nullptr;
  wl_event_queue* queue = nullptr;
  xdg_activation_v1* manager = nullptr;
};

Activation* activation_for(GdkDisplay* gdk_display) {
  static Activation activation;
  static bool tried = false;
  if (tried) return activation.manager != nullptr ? &activation : nullptr;
  tried = true;
  activation.display = gdk_wayland_display_get_wl_display(gdk_display);
  activation.queue = wl_display_create_queue(activation.display);
  wl_registry* registry = wl_display_get_registry(activation.display);
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(registry), activation.queue);
  static const wl_registry_listener listener = {
      [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
        auto* found = static_cast<Activation*>(data);
        if (found->manager == nullptr && g_strcmp0(interface, xdg_activation_v1_interface.name) == 0) {
          found->manager = static_cast<xdg_activation_v1*>(
              wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
        }
      },
      [](void*, wl_registry*, uint32_t) {},
  };
  wl_registry_add_listener(registry, &listener, &activation);
  wl_display_roundtrip_queue(activation.display, activation.queue);
  wl_registry_destroy(registry);
  return activation.manager != nullptr ? &activation : nullptr;
}

// An activation request for `surface` with a token that carries no input of the user's: the
// compositor shows that the window asks for attention (it does not take the focus for it).
bool ask_for_attention(GdkDisplay* display, wl_surface* surface) {
  Activation* activation = activation_for(display);
  if (activation == nullptr || surface == nullptr) return false;
  xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation->manager);
  std::string text;
  bool done = false;
  static const xdg_activation_token_v1_listener listener = {
      [](void* data, xdg_activation_token_v1*, const char* token) {
        auto* got = static_cast<std::pair<std::string*, bool*>*>(data);
        *got->first = token != nullptr ? token : "";
        *got->second = true;
      },
  };
  std::pair<std::string*, bool*> result{&text, &done};
  xdg_activation_token_v1_add_listener(token, &listener, &result);
  xdg_activation_token_v1_set_surface(token, surface);
  xdg_activation_token_v1_commit(token);
  while (!done && wl_display_dispatch_queue(activation->display, activation->queue) >= 0) {
  }
  xdg_activation_token_v1_destroy(token);
  if (text.empty()) return false;
  xdg_activation_v1_activate(activation->manager, text.c_str(), surface);
  wl_display_flush(activation->display);
  return true;
}
#endif

}  // namespace

bool on_wayland(GtkWidget* widget) {
#ifdef GDK_WINDOWING_WAYLAND
  return GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(widget));
#else
  (void)widget;
  return false;
#endif
}

bool request_attention(GtkWindow* window, bool urgent) {
  gtk_window_set_urgency_hint(window, urgent);
#ifdef GDK_WINDOWING_WAYLAND
  if (on_wayland(GTK_WIDGET(window))) {
    // Wayland has no hint to clear: the compositor's mark goes when the window gets the focus.
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    if (!urgent || gdk_window == nullptr) return false;
    return ask_for_attention(gtk_widget_get_display(GTK_WIDGET(window)),
                             gdk_wayland_window_get_wl_surface(gdk_window));
  }
#endif
  return true;
}

void present(GtkWindow* window, const std::string& given) {
  const std::string token = given.empty() ? take_activation_token() : given;
  if (!token.empty()) {
#ifdef GDK_WINDOWING_WAYLAND
    if (on_wayland(GTK_WIDGET(window))) {
      // The next raise of a window of this display hands the compositor this token.
      gdk_wayland_display_set_startup_notification_id(gtk_widget_get_display(GTK_WIDGET(window)),
                                                      token.c_str());
    } else
#endif
    {
      gtk_window_set_startup_id(window, token.c_str());
    }
  }
  gtk_window_present_with_time(window, GDK_CURRENT_TIME);
}

void offer_activation_token(std::string token) {
  offered = {std::move(token), g_get_monotonic_time()};
}

std::string take_activation_token() {
  OfferedToken taken = std::move(offered);
  offered = {};
  if (taken.token.empty() || g_get_monotonic_time() - taken.at > kTokenKeptUs) return {};
  return taken.token;
}

bool launch_default_for_uri(const std::string& uri, std::string& error) {
  GdkDisplay* display = gdk_display_get_default();
  GFile* file = g_file_new_for_uri(uri.c_str());
  GAppInfo* handler = g_file_query_default_handler(file, nullptr, nullptr);
  g_object_unref(file);
  std::string token = take_activation_token();
  const bool wayland = display != nullptr &&
#ifdef GDK_WINDOWING_WAYLAND
                       GDK_IS_WAYLAND_DISPLAY(display);
#else
                       false;
#endif
  GAppLaunchContext* context = nullptr;
  if (handler != nullptr && (wayland || !token.empty())) {
    if (token.empty()) {
      // A token from the compositor for the program about to start, as the toolkit asks for it.
      GdkAppLaunchContext* ours = gdk_display_get_app_launch_context(display);
      gchar* id = g_app_launch_context_get_startup_notify_id(G_APP_LAUNCH_CONTEXT(ours), handler, nullptr);
      if (id != nullptr) token = id;
      g_free(id);
      g_object_unref(ours);
    }
    // Said in both the Wayland variable and the older one (this GLib sets only the older one, and
    // only for programs whose desktop entry asks for startup notification).
    context = g_app_launch_context_new();
    if (!token.empty()) {
      if (wayland) g_app_launch_context_setenv(context, "XDG_ACTIVATION_TOKEN", token.c_str());
      g_app_launch_context_setenv(context, "DESKTOP_STARTUP_ID", token.c_str());
    }
  } else if (display != nullptr) {
    GdkAppLaunchContext* ours = gdk_display_get_app_launch_context(display);
    gdk_app_launch_context_set_timestamp(ours, gtk_get_current_event_time());
    context = G_APP_LAUNCH_CONTEXT(ours);
  }
  GError* failure = nullptr;
  bool launched = false;
  if (handler != nullptr && context != nullptr && wayland) {
    GList uris{const_cast<gchar*>(uri.c_str()), nullptr, nullptr};
    launched = g_app_info_launch_uris(handler, &uris, context, &failure);
  } else {
    launched = g_app_info_launch_default_for_uri(uri.c_str(), context, &failure);
  }
  if (!launched) {
    error = failure != nullptr ? failure->message : "no program for it";
    if (failure != nullptr) g_error_free(failure);
  }
  if (context != nullptr) g_object_unref(context);
  if (handler != nullptr) g_object_unref(handler);
  return launched;
}

}  // namespace shell::platform::gtk
