#include "platform/gtk/gtk_dialog_name.hpp"
#include "platform/gtk/wkg_permissions.hpp"

#include "core/log/page_log.hpp"
#include "weburl/url.hpp"

namespace shell::platform::gtk {

WkgPermissions::WkgPermissions(WebKitWebView* view, GtkWindow* window, const WkgNavigation& navigation,
                               WkgAsker& asker, Backend& backend)
    : view_(view), window_(window), navigation_(&navigation), asker_(&asker), backend_(&backend) {
  g_signal_connect(view, "permission-request", G_CALLBACK(&WkgPermissions::on_permission), this);
  // The engine answers a page's request for notifications from what it was told at the start (it
  // asks nothing later): the window's own origin is told the rule's answer up front.
  const std::string& home = navigation.rules().home_origin;
  if (!home.empty() && detail::decide_permission(navigation.rules(), detail::PermissionKind::notifications,
                                                 home, false) == detail::PermissionAnswer::allow) {
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(home.c_str());
    GList* allowed = g_list_append(nullptr, origin);
    webkit_web_context_initialize_notification_permissions(webkit_web_view_get_context(view), allowed,
                                                           nullptr);
    g_list_free(allowed);
    webkit_security_origin_unref(origin);
  }
}

WkgPermissions::~WkgPermissions() {
  *alive_ = false;
  // The handler was connected with this as its data, so a later request would otherwise reach a
  // destroyed object.
  g_signal_handlers_disconnect_by_data(view_, this);
}

gboolean WkgPermissions::on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
  auto* self = static_cast<WkgPermissions*>(data);
  detail::PermissionKind kind = detail::PermissionKind::other;
  // The engine's request does not say which document asks. A request for the microphone or the
  // camera is the top document's only when that document claimed it (wkg_asker.hpp); otherwise a
  // frame may be asking, and it is refused rather than judged by the top document. Notifications
  // are granted up front to the origin they are for (above), so the engine asks here only for
  // another one's: never attributed to the top document either.
  std::optional<std::string> asker;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    kind = detail::PermissionKind::notifications;
  } else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    kind = detail::PermissionKind::microphone;  // and perhaps the camera: one question for both
    if (self->asker_->take(detail::AskKind::media)) {
      auto page = weburl::parse(self->navigation_->committed_url());
      asker = page ? page->origin() : "null";
    }
  }
  const auto answer = detail::decide_permission_of(
      self->navigation_->rules(), kind, asker ? std::optional<std::string_view>(*asker) : std::nullopt,
      self->navigation_->loading());
  if (answer == detail::PermissionAnswer::allow) {
    webkit_permission_request_allow(request);
  } else if (answer == detail::PermissionAnswer::deny || answer == detail::PermissionAnswer::engine_asks) {
    // The engine here has no question of its own to leave it to.
    if (kind == detail::PermissionKind::microphone && !asker) {
      detail::page_log(
          "shell: refused the microphone and camera to a frame, or to a page that cannot be told "
          "from one");
    }
    webkit_permission_request_deny(request);
  } else if (auto known = self->media_answers_.recall(*asker)) {
    *known ? webkit_permission_request_allow(request) : webkit_permission_request_deny(request);
  } else {
    self->ask(WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), *asker);
  }
  return TRUE;
}

void WkgPermissions::ask(WebKitPermissionRequest* request, const std::string& origin) {
  std::weak_ptr<bool> alive = alive_;
  const bool posted = backend_->post([this, alive, request, origin] {
    bool allow = false;
    if (alive.lock()) {
      if (auto known = media_answers_.recall(origin)) {
        allow = *known;
      } else {
        GtkWidget* dialog =
            gtk_message_dialog_new(window_, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                   "Allow %s to use your microphone and camera?", origin.c_str());
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Deny", GTK_RESPONSE_REJECT, "_Allow",
                               GTK_RESPONSE_ACCEPT, nullptr);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
        name_dialog(dialog, ("Microphone and camera for " + origin).c_str());
        allow = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT;
        gtk_widget_destroy(dialog);
        if (alive.lock()) media_answers_.remember(origin, allow);
      }
    }
    allow ? webkit_permission_request_allow(request) : webkit_permission_request_deny(request);
    g_object_unref(request);
  });
  if (!posted) {
    webkit_permission_request_deny(request);
    g_object_unref(request);
  }
}

}  // namespace shell::platform::gtk
