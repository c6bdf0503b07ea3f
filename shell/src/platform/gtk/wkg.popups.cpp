#include <algorithm>

#include "core/policy/new_window_policy.hpp"
#include "core/policy/origin_strip.hpp"
#include "core/log/page_log.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/gtk/gtk_default_handler.hpp"
#include "platform/gtk/wkg_popups.hpp"
#include "platform/gtk/wkg_webview.hpp"

namespace shell::platform::gtk {

extern const std::string_view kPopupFeatures;  // wkg_popup_features.js

namespace {

std::int64_t now_ms() {
  return g_get_monotonic_time() / 1000;
}

std::string request_url(WebKitURIRequest* request) {
  const char* raw = webkit_uri_request_get_uri(request);
  return raw != nullptr ? raw : "";
}

// The address of the document that asked, as the request carries it: its Referer, which the engine
// sets from the asking document (of a subframe too). A page can drop it, but not name another origin.
std::string opener_of(WebKitURIRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* referer = headers != nullptr ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  return referer != nullptr ? referer : "";
}

// The features a request asked for, as far as this engine tells them (core: reported_features).
detail::RequestedFeatures features_of(WebKitWebView* view, WebKitWebView* opener) {
  WebKitWindowProperties* properties = webkit_web_view_get_window_properties(view);
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(properties, &geometry);
  detail::ReportedWindow reported{geometry.width, geometry.height, 0, 0, true};
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(opener));
  if (GTK_IS_WINDOW(top))
    gtk_window_get_size(GTK_WINDOW(top), &reported.opener_width, &reported.opener_height);
  // A view with an opener has no address yet when it is ready: its opener sends it one afterwards.
  const char* uri = webkit_web_view_get_uri(view);
  reported.keeps_opener = uri == nullptr || *uri == '\0';
  return detail::reported_features(reported);
}

// What a view that is going away is asked to load: nothing.
gboolean refuse_everything(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType,
                           gpointer) {
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

WkgPopups::WkgPopups(WebKitWebView* view, GtkWindow* window, detail::NavigationRules rules,
                     detail::NewWindowLimiter& new_windows, Backend& backend,
                     DesktopNotifications& notifications, LauncherEntry& launcher)
    : view_(view),
      window_(window),
      rules_(std::move(rules)),
      new_windows_(&new_windows),
      backend_(&backend),
      notifications_(&notifications),
      launcher_(&launcher) {
  // In the window's own documents only, in every frame (a same-origin frame may open a popup).
  const std::string source = only_in_the_window(detail::only_in_own_origins(rules_, kPopupFeatures));
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  webkit_user_script_unref(script);
  g_signal_connect(view, "create", G_CALLBACK(&WkgPopups::on_create), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(&WkgPopups::on_opener_load), this);
}

WkgPopups::~WkgPopups() {
  *alive_ = false;
  g_signal_handlers_disconnect_by_data(view_, this);
  while (!popups_.empty()) close(popups_.front()->view, nullptr);
  for (auto& gone : dying_) gone->destroy(this);
}

void WkgPopups::Popup::destroy(WkgPopups* owner) {
  g_signal_handlers_disconnect_by_data(view, owner);
  drop_held();
  if (reserve_timeout != 0) g_source_remove(reserve_timeout);
  reserve_timeout = 0;
  menu.reset();
  downloads.reset();
  if (window != nullptr) {
    g_signal_handlers_disconnect_by_data(window, owner);
    gtk_widget_destroy(window);  // and the view in it
    window = nullptr;
  } else {
    gtk_widget_destroy(GTK_WIDGET(view));
  }
  strip.reset();
  g_object_unref(view);
  view = nullptr;
}

void WkgPopups::Popup::drop_held() {
  if (held == nullptr) return;
  webkit_policy_decision_ignore(held);
  g_object_unref(held);
  held = nullptr;
}

WkgPopups::Popup* WkgPopups::find(WebKitWebView* view) {
  for (auto& popup : popups_) {
    if (popup->view == view) return popup.get();
  }
  return nullptr;
}

GtkWidget* WkgPopups::on_create(WebKitWebView* opener, WebKitNavigationAction* action, gpointer data) {
  auto* self = static_cast<WkgPopups*>(data);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string url = request_url(request);
  const std::string opener_url = opener_of(request);
  const bool gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
  // The features are told only once the view is made: asked as if they were a popup's, and asked
  // again without when they are not (on_ready).
  const detail::NewWindowRequest asked{url, opener_url, gesture, true, self->count()};
  const detail::NewWindow decision =
      detail::decide_new_window(self->rules_, asked, *self->new_windows_, now_ms());
  switch (decision) {
    case detail::NewWindow::open_outside:
      open_in_default_handler(*self->backend_, url);
      return nullptr;
    case detail::NewWindow::refuse:
      detail::page_log(
          "shell: refused a new window for `" + detail::escape_for_log(url) + "` (" +
          (gesture ? "asked by `" + detail::escape_for_log(opener_url) + "`" : "no user gesture") + ")");
      return nullptr;
    case detail::NewWindow::popup:
      break;
    case detail::NewWindow::reserve: {
      // Reserved ones take no slot; the oldest waiting goes for a new one.
      std::size_t waiting = 0;
      WebKitWebView* oldest = nullptr;
      for (const auto& popup : self->popups_) {
        if (!popup->reserved) continue;
        if (oldest == nullptr) oldest = popup->view;
        ++waiting;
      }
      if (waiting >= detail::kMaxReservedPopups && oldest != nullptr) {
        self->close(oldest, "another reserved popup took its place");
      }
      break;
    }
  }
  // A view of the same web process and profile, so that the page keeps its opener. The empty
  // content manager asked for here does not keep the window's scripts out (the engine shares the
  // related view's): they and the window's call key keep out by themselves (wkg_popups.hpp).
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "user-content-manager",
                                   content, "settings", webkit_web_view_get_settings(opener), nullptr));
  g_object_unref(content);
  g_object_ref_sink(view);
  load_spelling_on_first_key(view);
  auto popup = std::make_unique<Popup>();
  popup->view = view;
  popup->opener = opener;
  popup->url = url;
  popup->user_gesture = gesture;
  popup->reserved = decision == detail::NewWindow::reserve;
  if (popup->reserved) {
    struct Wait {
      WkgPopups* self;
      WebKitWebView* view;
    };
    popup->reserve_timeout = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(detail::kReservedPopupWaitMs),
        [](gpointer data) -> gboolean {
          auto* wait = static_cast<Wait*>(data);
          if (Popup* popup = wait->self->find(wait->view)) {
            popup->reserve_timeout = 0;
            wait->self->close(wait->view, "it was given no address");
          }
          return G_SOURCE_REMOVE;
        },
        new Wait{self, view}, [](gpointer data) { delete static_cast<Wait*>(data); });
  }
  // Any address at all in its strip: a popup has no origin of its own to leave.
  popup->strip =
      std::make_unique<GtkOriginStrip>(detail::NavigationRules{}, std::string(), std::function<void()>());
  popup->downloads = std::make_unique<WkgDownloads>(view, webkit_web_view_get_context(view),
                                                    *self->notifications_, *self->launcher_, self->rules_);
  popup->menu =
      std::make_unique<WkgContextMenu>(view, *self->new_windows_, *self->backend_, *popup->downloads);
  g_signal_connect(view, "ready-to-show", G_CALLBACK(&WkgPopups::on_ready), self);
  g_signal_connect(view, "close", G_CALLBACK(&WkgPopups::on_close), self);
  g_signal_connect(view, "create", G_CALLBACK(&WkgPopups::on_create), self);
  g_signal_connect(view, "decide-policy", G_CALLBACK(&WkgPopups::on_decide), self);
  g_signal_connect(view, "load-changed", G_CALLBACK(&WkgPopups::on_popup_load), self);
  g_signal_connect(view, "notify::title", G_CALLBACK(&WkgPopups::on_title), self);
  g_signal_connect(view, "permission-request", G_CALLBACK(&WkgPopups::on_permission), self);
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(&WkgPopups::on_fullscreen), self);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&WkgPopups::on_crashed), self);
  self->popups_.push_back(std::move(popup));
  return GTK_WIDGET(view);
}

void WkgPopups::on_ready(WebKitWebView* view, gpointer data) {
  auto* self = static_cast<WkgPopups*>(data);
  Popup* popup = self->find(view);
  if (popup == nullptr || popup->window != nullptr) return;
  const detail::RequestedFeatures features = features_of(view, popup->opener);
  if (detail::asks_for_popup(features)) {
    popup->features = features;
    if (!popup->reserved) self->show(*popup, features);
    if (popup->held != nullptr) {
      webkit_policy_decision_use(popup->held);
      g_object_unref(popup->held);
      popup->held = nullptr;
    }
    return;
  }
  // Not a popup after all (a window.open without features): what any other such request gets.
  const detail::NewWindowRequest asked{popup->url, "", popup->user_gesture, false, 0};
  if (detail::decide_new_window(self->rules_, asked, *self->new_windows_, now_ms()) ==
      detail::NewWindow::open_outside) {
    open_in_default_handler(*self->backend_, popup->url);
  }
  self->close(view, nullptr);
}

void WkgPopups::show(Popup& popup, const detail::RequestedFeatures& features) {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* window = GTK_WINDOW(widget);
  popup.window = widget;
  gtk_window_set_transient_for(window, window_);
  gtk_window_set_title(window, "");
  if (const char* icon = gtk_window_get_icon_name(window_)) {
    gtk_window_set_icon_name(window, icon);
  } else if (GdkPixbuf* pixbuf = gtk_window_get_icon(window_)) {
    gtk_window_set_icon(window, pixbuf);
  }
  // Centred on the window, inside the work area of the monitor it is on.
  detail::PopupRect opener{};
  gtk_window_get_position(window_, &opener.x, &opener.y);
  gtk_window_get_size(window_, &opener.width, &opener.height);
  detail::PopupRect work{};
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_))) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(display, gdk_window), &area);
    work = {area.x, area.y, area.width, area.height};
  }
  const detail::PopupRect place = detail::place_popup(opener, features.width, features.height, work);
  gtk_window_set_default_size(window, place.width, place.height);
  gtk_window_move(window, place.x, place.y);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), popup.strip->widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(popup.view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);
  const char* uri = webkit_web_view_get_uri(popup.view);
  popup.strip->committed(uri != nullptr && *uri != '\0' ? uri : "about:blank");
  on_title(popup.view, nullptr, this);
  g_signal_connect(widget, "delete-event", G_CALLBACK(&WkgPopups::on_delete), this);
  gtk_widget_show_all(widget);
  detail::page_log("shell: opened a popup window for `" + detail::escape_for_log(popup.url) + "`");
}

void WkgPopups::on_close(WebKitWebView* view, gpointer data) {
  static_cast<WkgPopups*>(data)->close(view, "its page closed it");
}

gboolean WkgPopups::on_delete(GtkWidget* window, GdkEvent*, gpointer data) {
  auto* self = static_cast<WkgPopups*>(data);
  for (auto& popup : self->popups_) {
    if (popup->window == window) {
      self->close(popup->view, "the user closed it");
      break;
    }
  }
  return TRUE;  // gone already, or going
}

void WkgPopups::on_opener_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  static_cast<WkgPopups*>(data)->close_opened_by(view, "the document that opened it went away");
}

void WkgPopups::on_popup_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<WkgPopups*>(data);
  Popup* popup = self->find(view);
  if (popup == nullptr) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (popup->window != nullptr) popup->strip->committed(uri != nullptr ? uri : "");
  self->close_opened_by(view, "the document that opened it went away");
}

void WkgPopups::on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<WkgPopups*>(data);
  Popup* popup = self->find(view);
  if (popup == nullptr || popup->window == nullptr) return;
  const char* title = webkit_web_view_get_title(view);
  gtk_window_set_title(GTK_WINDOW(popup->window), title != nullptr ? title : "");
}

gboolean WkgPopups::on_decide(WebKitWebView* view, WebKitPolicyDecision* decision,
                              WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<WkgPopups*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const std::string url = request_url(webkit_response_policy_decision_get_request(response));
    const bool top = webkit_response_policy_decision_is_main_frame_main_resource(response) != FALSE;
    if (top ? detail::popup_may_navigate(url) : detail::frame_may_load(url)) return FALSE;
    detail::page_log("shell: cancelled a navigation of a popup to `" + detail::escape_for_log(url) + "`");
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string url = request_url(request);
  const bool gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
  Popup* popup = self->find(view);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && popup != nullptr && !popup->features &&
      !popup->reserved && popup->held == nullptr && detail::frame_may_load(url)) {
    // Not known yet to be a popup: nothing is loaded (nor any cookie sent) until the engine has said
    // what was asked for; let through then, or dropped with the view.
    popup->held = WEBKIT_POLICY_DECISION(g_object_ref(decision));
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && popup != nullptr && popup->reserved &&
      url != "about:blank") {
    // A reserved popup's first address: shown if its sender is of the window's own origin.
    const std::string sender = opener_of(request);
    if (!detail::reserved_popup_may_show(self->rules_, sender, self->count())) {
      detail::page_log("shell: refused a popup sent to `" + detail::escape_for_log(url) + "` by `" +
                       detail::escape_for_log(sender) + "`");
      webkit_policy_decision_ignore(decision);
      self->close(view, nullptr);
      return TRUE;
    }
    popup->reserved = false;
    if (popup->reserve_timeout != 0) g_source_remove(popup->reserve_timeout);
    popup->reserve_timeout = 0;
    if (popup->features) self->show(*popup, *popup->features);
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // A link that targets a new window: no popup features, so outside or nothing.
    webkit_policy_decision_ignore(decision);
    const detail::NewWindowRequest asked{url, opener_of(request), gesture, false, self->count()};
    if (detail::decide_new_window(self->rules_, asked, *self->new_windows_, now_ms()) ==
        detail::NewWindow::open_outside) {
      open_in_default_handler(*self->backend_, url);
    }
    return TRUE;
  }
  // Any frame of a popup: what a frame may load, and nothing is handed to anything else. (Its top
  // frame is held to https when its response comes.)
  if (detail::frame_may_load(url)) return FALSE;
  detail::page_log("shell: cancelled a navigation of a popup to `" + detail::escape_for_log(url) + "`");
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean WkgPopups::on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);  // a popup is for a sign-in: no notifications, devices, places
  return TRUE;
}

gboolean WkgPopups::on_fullscreen(WebKitWebView*, gpointer) {
  return TRUE;  // refused
}

void WkgPopups::on_crashed(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
  static_cast<WkgPopups*>(data)->close(view, "its web process ended");
}

void WkgPopups::close(WebKitWebView* view, const char* why) {
  auto it = std::find_if(popups_.begin(), popups_.end(), [view](const auto& p) { return p->view == view; });
  if (it == popups_.end()) return;
  std::unique_ptr<Popup> popup = std::move(*it);
  popups_.erase(it);
  close_opened_by(view, why);
  if (why != nullptr && popup->window != nullptr) {
    detail::page_log("shell: closed a popup window (" + std::string(why) + ")");
  }
  // Out of sight now, destroyed once the engine's signal that led here has returned; it loads
  // nothing more meanwhile.
  g_signal_handlers_disconnect_by_data(popup->view, this);
  popup->drop_held();
  g_signal_connect(popup->view, "decide-policy", G_CALLBACK(&refuse_everything), nullptr);
  webkit_web_view_stop_loading(popup->view);
  if (popup->reserve_timeout != 0) g_source_remove(popup->reserve_timeout);
  popup->reserve_timeout = 0;
  if (popup->window != nullptr) gtk_widget_hide(popup->window);
  if (!*alive_) {
    popup->destroy(this);
    return;
  }
  dying_.push_back(std::move(popup));
  if (dying_.size() == 1) {
    backend_->post([this, alive = std::weak_ptr<bool>(alive_)] {
      if (alive.expired()) return;
      for (auto& gone : dying_) gone->destroy(this);
      dying_.clear();
    });
  }
}

void WkgPopups::close_opened_by(WebKitWebView* opener, const char* why) {
  for (;;) {
    auto it =
        std::find_if(popups_.begin(), popups_.end(), [opener](const auto& p) { return p->opener == opener; });
    if (it == popups_.end()) return;
    close((*it)->view, why);
  }
}

}  // namespace shell::platform::gtk
