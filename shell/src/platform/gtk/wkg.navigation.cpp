#include <cstdio>

#include "core/log/page_log.hpp"
#include "core/policy/fallback_page.hpp"
#include "core/policy/new_window_policy.hpp"
#include "core/log/start_timeline.hpp"
#include "core/policy/origin_strip.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/gtk/gtk_default_handler.hpp"
#include "platform/gtk/wkg_navigation.hpp"
#include "platform/gtk/wkg_webview.hpp"
#include "shell/log.hpp"
#include "weburl/url.hpp"

#include <nlohmann/json.hpp>

namespace shell::platform::gtk {

extern const std::string_view kPressReport;  // wkg_press.js

namespace {

// The program's own script world, where the transport lives too (wkg_transport.hpp): no second
// world in every document.
constexpr const char* kPressWorld = "shell-bridge";
constexpr const char* kPressHandler = "shellPress";
// A press is told before the engine asks about its navigation; one the engine never asked about
// (the page stopped it) is let go after this long.
constexpr std::int64_t kPressLifetimeMs = 3000;

std::int64_t now_ms() {
  return g_get_monotonic_time() / 1000;
}

std::string origin_of(const std::string& url) {
  auto parsed = weburl::parse(url);
  return parsed ? parsed->origin() : "null";
}

std::string header(WebKitURIRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
  return value != nullptr ? value : "";
}

std::string normalised(const std::string& url) {
  auto parsed = weburl::parse(url);
  return parsed ? parsed->href() : url;
}

// The address without its query and fragment: a form's GET submission puts its fields in the query.
std::string without_query(const std::string& url) {
  std::string out = normalised(url);
  if (auto at = out.find_first_of("?#"); at != std::string::npos) out.erase(at);
  return out;
}

}  // namespace

WkgNavigation::WkgNavigation(WebKitWebView* view, detail::NavigationRules rules, Backend& backend,
                             std::function<void()> on_commit, std::string fallback_page)
    : view_(view),
      rules_(std::move(rules)),
      backend_(&backend),
      on_commit_(std::move(on_commit)),
      content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view)))),
      fallback_page_(std::move(fallback_page)) {
  const std::string press = only_in_the_window(detail::only_in_own_origins(rules_, kPressReport));
  WebKitUserScript* script = webkit_user_script_new_for_world(
      press.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      kPressWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
  g_signal_connect(content_, "script-message-received::shellPress", G_CALLBACK(&WkgNavigation::on_press),
                   this);
  webkit_user_content_manager_register_script_message_handler_in_world(content_, kPressHandler, kPressWorld);
  g_signal_connect(view, "decide-policy", G_CALLBACK(&WkgNavigation::on_decide), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(&WkgNavigation::on_load_changed), this);
  g_signal_connect(view, "resource-load-started", G_CALLBACK(&WkgNavigation::on_resource_started), this);
  if (!fallback_page_.empty()) {
    g_signal_connect(view, "load-failed", G_CALLBACK(&WkgNavigation::on_load_failed), this);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(&WkgNavigation::on_tls_failed), this);
  }
}

WkgNavigation::~WkgNavigation() {
  cancel_retry();
  forget_main_resource();
  if (network_handler_ != 0) g_signal_handler_disconnect(g_network_monitor_get_default(), network_handler_);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(content_, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content_, kPressHandler,
                                                                         kPressWorld);
  g_object_unref(content_);
}

void WkgNavigation::on_press(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<WkgNavigation*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (value == nullptr || !jsc_value_is_string(value)) return;
  char* chars = jsc_value_to_string(value);
  const std::string text = chars;
  g_free(chars);
  if (text.size() > 64 * 1024) return;
  const auto message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object() || !message.contains("kind") || !message.contains("url") ||
      !message["kind"].is_string() || !message["url"].is_string()) {
    return;
  }
  const bool form = message["kind"] == "form";
  const std::string url = message["url"].get<std::string>();
  self->presses_.push_back({form, form ? without_query(url) : normalised(url), now_ms()});
  if (self->presses_.size() > 8) self->presses_.pop_front();
}

bool WkgNavigation::take_press(const std::string& url, WebKitNavigationType type) {
  const bool form =
      type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED || type == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
  if (!form && type != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) return false;
  const std::string key = form ? without_query(url) : normalised(url);
  const std::int64_t now = now_ms();
  while (!presses_.empty() && now - presses_.front().at_ms > kPressLifetimeMs) presses_.pop_front();
  for (auto it = presses_.begin(); it != presses_.end(); ++it) {
    if (it->form == form && it->url == key) {
      presses_.erase(it);
      return true;
    }
  }
  return false;
}

gboolean WkgNavigation::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error,
                                       gpointer data) {
  auto* self = static_cast<WkgNavigation*>(data);
  const std::string url = failing_uri != nullptr ? failing_uri : "";
  // Our own cancellations, downloads and stops are no failure of the network.
  if (error == nullptr || g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR ||
      error->domain == WEBKIT_DOWNLOAD_ERROR) {
    return FALSE;
  }
  if (detail::is_local(self->rules_, url)) return self->show_missing(url) ? TRUE : FALSE;
  const char* reason = "network";
  if (error->domain == G_RESOLVER_ERROR) {
    reason = "resolve";
  } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED)) {
    reason = "refused";
  } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
    reason = "timeout";
  } else if (error->domain == G_TLS_ERROR) {
    reason = "tls";
  }
  return self->show_fallback(url, reason) ? TRUE : FALSE;
}

gboolean WkgNavigation::on_tls_failed(WebKitWebView*, gchar* failing_uri, GTlsCertificate*,
                                      GTlsCertificateFlags, gpointer data) {
  // No way around a certificate that is not good: the load stops here, and says so.
  auto* self = static_cast<WkgNavigation*>(data);
  return self->show_fallback(failing_uri != nullptr ? failing_uri : "", "tls") ? TRUE : FALSE;
}

bool WkgNavigation::show_fallback(const std::string& url, const char* reason) {
  auto parsed = weburl::parse(url);
  if (!parsed || rules_.home_origin.empty() || parsed->origin() != rules_.home_origin) return false;
  loading_ = false;
  failed_url_ = url;
  const std::string base =
      rules_.local_scheme + "://" + rules_.local_host + "/offline" + detail::fallback_query(url, reason);
  program_load_ = normalised(base);
  webkit_web_view_load_html(view_, fallback_page_.c_str(), base.c_str());
  retry_delay_s_ = detail::next_retry_delay_s(retry_delay_s_);
  watch_network();
  // Said once the page is on its way and the network is watched, so whoever reads the line finds both.
  log::write(std::string("shell: the window's page did not load (") + reason +
             "); showing the program's own page");
  plan_retry();
  return true;
}

void WkgNavigation::plan_retry() {
  cancel_retry();
  retry_source_ = g_timeout_add_seconds(
      static_cast<guint>(retry_delay_s_),
      [](gpointer data) -> gboolean {
        auto* self = static_cast<WkgNavigation*>(data);
        self->retry_source_ = 0;
        self->retry();
        return G_SOURCE_REMOVE;
      },
      this);
}

bool WkgNavigation::show_missing(const std::string& url) {
  // Never the engine's error page, which has no title bar and no way back: the program's own page,
  // whose button goes to the service.
  if (rules_.home_origin.empty()) return false;
  loading_ = false;
  const std::string base = rules_.local_scheme + "://" + rules_.local_host + "/offline" +
                           detail::fallback_query(rules_.home_origin + "/", "missing");
  program_load_ = normalised(base);
  webkit_web_view_load_html(view_, fallback_page_.c_str(), base.c_str());
  log::write("shell: the program has no page at `" + detail::escape_for_log(url) + "`; showing its own page");
  return true;
}

void WkgNavigation::watch_network() {
  // Only from the first failed load on: the default monitor, once made, lives as long as the process
  // and wakes its main loop at every route change of the machine (a netlink socket; with
  // NetworkManager also its D-Bus signals), which a window that never lost its page has no use for.
  if (network_handler_ != 0) return;
  network_handler_ = g_signal_connect(g_network_monitor_get_default(), "network-changed",
                                      G_CALLBACK(&WkgNavigation::on_network_changed), this);
}

void WkgNavigation::cancel_retry() {
  if (probe_ != nullptr) {
    g_cancellable_cancel(probe_);  // its answer comes as cancelled, and touches nothing here
    g_object_unref(probe_);
    probe_ = nullptr;
  }
  if (retry_source_ == 0) return;
  g_source_remove(retry_source_);
  retry_source_ = 0;
}

void WkgNavigation::retry() {
  if (failed_url_.empty()) return;
  // Off the fallback page (the engine's own error page, say) there is nothing to keep: load again.
  if (!committed_.starts_with(rules_.local_scheme + ":")) {
    load(failed_url_);
    return;
  }
  if (probe_ != nullptr) return;
  // First a connection of our own to the service (through the system's proxy, with the same
  // certificate check as the engine's): the fallback page is left as it is until the service can
  // be reached, and only then is the window's page loaded.
  GSocketClient* client = g_socket_client_new();
  g_socket_client_set_timeout(client, 15);
  if (failed_url_.starts_with("https:")) g_socket_client_set_tls(client, TRUE);
#ifdef SHELL_TEST_TRUSTED_CERT
  // Test builds only: the fixture's certificate, which the engine trusts for its one host too.
  g_signal_connect(client, "event",
                   G_CALLBACK(+[](GSocketClient*, GSocketClientEvent event, GSocketConnectable*,
                                  GIOStream* connection, gpointer) {
                     if (event != G_SOCKET_CLIENT_TLS_HANDSHAKING || !G_IS_TLS_CONNECTION(connection)) return;
                     g_signal_connect(connection, "accept-certificate",
                                      G_CALLBACK(+[](GTlsConnection*, GTlsCertificate* peer,
                                                     GTlsCertificateFlags, gpointer) -> gboolean {
                                        GTlsCertificate* trusted =
                                            g_tls_certificate_new_from_file(SHELL_TEST_TRUSTED_CERT, nullptr);
                                        const bool same =
                                            trusted != nullptr && g_tls_certificate_is_same(trusted, peer);
                                        if (trusted != nullptr) g_object_unref(trusted);
                                        return same ? TRUE : FALSE;
                                      }),
                                      nullptr);
                   }),
                   nullptr);
#endif
  probe_ = g_cancellable_new();
  g_socket_client_connect_to_uri_async(client, failed_url_.c_str(), 443, probe_, &WkgNavigation::on_probed,
                                       this);
  g_object_unref(client);
}

void WkgNavigation::on_probed(GObject* client, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GSocketConnection* connection =
      g_socket_client_connect_to_uri_finish(G_SOCKET_CLIENT(client), result, &error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);  // cancelled with its navigation (or the window): `data` may be gone
    return;
  }
  auto* self = static_cast<WkgNavigation*>(data);
  g_clear_object(&self->probe_);
  const bool answered = connection != nullptr;
  if (connection != nullptr) {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(connection);
  }
  if (error != nullptr) g_error_free(error);
  if (self->failed_url_.empty()) return;
  if (answered) {
    log::write("shell: the service can be reached again; loading the window's page");
    self->load(self->failed_url_);
    return;
  }
  self->retry_delay_s_ = detail::next_retry_delay_s(self->retry_delay_s_);
  log::write("shell: the window's page is still out of reach; the program's own page stays (next try in " +
             std::to_string(self->retry_delay_s_) + " s)");
  self->plan_retry();
}

void WkgNavigation::load(const std::string& url) {
  program_load_ = normalised(url);
  detail::start_mark("load asked");
  webkit_web_view_load_uri(view_, url.c_str());
}

void WkgNavigation::reload(bool bypass_cache) {
  if (!failed_url_.empty()) {
    cancel_retry();
    load(failed_url_);
    return;
  }
  const char* current = webkit_web_view_get_uri(view_);
  program_load_ = normalised(current != nullptr ? current : "");
  if (bypass_cache) {
    webkit_web_view_reload_bypass_cache(view_);
  } else {
    webkit_web_view_reload(view_);
  }
}

void WkgNavigation::on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
  // The network is back: try at once rather than at the end of the wait.
  auto* self = static_cast<WkgNavigation*>(data);
  if (!available || self->failed_url_.empty()) return;
  self->cancel_retry();
  self->retry();
}

gboolean WkgNavigation::on_decide(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<WkgNavigation*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* raw = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    const std::string uri = raw != nullptr ? raw : "";
    if (webkit_response_policy_decision_is_main_frame_main_resource(response)) {
      if (!self->top_level_response(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    // A subframe's document of a scheme no frame may load (the shell's own, say) is refused.
    if (!detail::frame_may_load(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = raw != nullptr ? raw : "";
  const bool gesture = webkit_navigation_action_is_user_gesture(action);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // A link that targets a new window has no popup features: by the rule for new windows, a user's
    // click on a web or mail address opens outside, at most one a second; anything else is ignored.
    // (A script's window.open comes as the view's "create" signal: wkg_popups.hpp.)
    webkit_policy_decision_ignore(decision);
    const detail::NewWindowRequest asked{uri, "", gesture, false, 0};
    if (detail::decide_new_window(self->rules_, asked, self->new_windows_, now_ms()) ==
        detail::NewWindow::open_outside) {
      self->open_outside(uri);
    }
    return TRUE;
  }
  const bool redirect = webkit_navigation_action_is_redirect(action) != FALSE;
  detail::FirstQuestion question;
  question.url = uri;
  question.top_document_url = self->committed_;
  question.user_initiated = gesture;
  question.redirect = redirect;
  question.program_load = !self->program_load_.empty() && normalised(uri) == self->program_load_;
  const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
  question.top_press = !redirect && self->take_press(uri, kind);
  question.link_or_form = kind == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
                          kind == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
                          kind == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
  switch (detail::decide_first_question(self->rules_, question)) {
    case detail::FirstAnswer::go_on:
      break;
    case detail::FirstAnswer::open_outside:
      webkit_policy_decision_ignore(decision);
      self->open_outside(uri);
      return TRUE;
    case detail::FirstAnswer::cancel:
      detail::page_log("shell: cancelled a navigation to `" + detail::escape_for_log(uri) + "`");
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
  self->asked_.push_back(
      {uri, header(webkit_navigation_action_get_request(action), "Referer"), gesture, redirect});
  if (self->asked_.size() > 32) self->asked_.pop_front();
  return FALSE;
}

void WkgNavigation::on_resource_started(WebKitWebView* view, WebKitWebResource* resource,
                                        WebKitURIRequest* request, gpointer data) {
  // The top frame's own load: the engine makes it the view's main resource as its request goes out.
  // A subframe's resource never is.
  auto* self = static_cast<WkgNavigation*>(data);
  if (resource != webkit_web_view_get_main_resource(view)) return;
  self->forget_main_resource();
  const char* raw = webkit_uri_request_get_uri(request);
  self->load_start_ = raw != nullptr ? raw : "";
  self->load_redirected_ = false;
  // Who started it: the program's own load, or whoever the request's headers name, against the
  // document the top frame shows as it starts.
  self->load_referer_ = header(request, "Referer");
  if (!self->program_load_.empty() && normalised(self->load_start_) == self->program_load_) {
    self->load_initiator_ = detail::Initiator::program;
  } else {
    self->load_initiator_ = detail::initiator_of(self->committed_, self->load_start_, self->load_referer_,
                                                 header(request, "Sec-Fetch-Site"));
  }
  self->program_load_.clear();
  self->main_resource_ = WEBKIT_WEB_RESOURCE(g_object_ref(resource));
  g_signal_connect(resource, "sent-request", G_CALLBACK(&WkgNavigation::on_main_request_sent), self);
}

void WkgNavigation::on_main_request_sent(WebKitWebResource*, WebKitURIRequest*,
                                         WebKitURIResponse* redirected_from, gpointer data) {
  if (redirected_from != nullptr) static_cast<WkgNavigation*>(data)->load_redirected_ = true;
}

void WkgNavigation::forget_main_resource() {
  if (main_resource_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(main_resource_, this);
  g_object_unref(main_resource_);
  main_resource_ = nullptr;
}

const WkgNavigation::Asked* WkgNavigation::asked_about(const std::string& url,
                                                       const std::string& referer) const {
  // The engine does not say which frame a question is about: the top load's own is the one with its
  // address and its Referer. Another frame's question could match only from a document of the same
  // origin as the load's starter (or one that sends no Referer to it either), so its gesture is
  // never a stranger's lent to the service, nor the service's lent to a stranger.
  for (auto it = asked_.rbegin(); it != asked_.rend(); ++it) {
    if (it->url == url && it->referer == referer && !it->redirect) return &*it;
  }
  return nullptr;
}

void WkgNavigation::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WkgNavigation*>(data);
  const char* raw = webkit_web_view_get_uri(view);
  const std::string uri = raw != nullptr ? raw : "";
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      detail::start_mark("load started");
      if (detail::is_serverless(uri) && self->program_load_.empty()) {
        // No server answers it, so no response is judged: a document of no origin of the window's
        // is never put in the top frame by another's act.
        detail::page_log("shell: cancelled a navigation of the window to `" + detail::escape_for_log(uri) +
                         "`");
        webkit_web_view_stop_loading(view);
        break;
      }
      // Where the load began is learnt when its main resource's request goes out.
      self->loading_ = true;
      self->load_start_.clear();
      self->load_redirected_ = false;
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
    case WEBKIT_LOAD_COMMITTED: {
      detail::start_mark("load committed");
      self->loading_ = false;
      if (detail::is_serverless(uri) && !self->last_own_.empty()) {
        // Stopping it came too late (the engine commits such a document at once): the window goes
        // back to its own last document, as the program's own load.
        detail::page_log("shell: left a document of no origin in the window: `" +
                         detail::escape_for_log(uri) + "`");
        self->load(self->last_own_);
      }
      self->committed_ = uri;
      if (detail::is_home(self->rules_, uri)) self->last_own_ = uri;
      if (detail::is_home_or_local(self->rules_, uri)) {
        self->sign_in_origin_.clear();
        // The window's own page is back: no more tries, and the next failure starts from 2 s.
        if (!uri.starts_with(self->rules_.local_scheme + ":")) {
          self->failed_url_.clear();
          self->retry_delay_s_ = 0;
          self->cancel_retry();
        }
      } else {
        self->sign_in_origin_ = origin_of(uri);  // only a sign-in redirect's end is ever let in
      }
      self->on_commit_();
      break;
    }
    case WEBKIT_LOAD_FINISHED:
      detail::start_mark("load finished");
      self->loading_ = false;
      break;
  }
}

bool WkgNavigation::top_level_response(const std::string& url) {
  // The document about to be shown in the top frame, after any redirects: judged by the core's
  // rules, with how its own load began. A response with no main request seen (none is known to
  // come so) counts as a load that began where it is.
  if (load_start_.empty()) {
    load_start_ = url;
    load_referer_.clear();
    load_initiator_ = detail::Initiator::unknown;
  }
  const bool redirected = load_redirected_ || url != load_start_;
  // The user's gesture is the one the engine gave with the question about that first request (a
  // question about a redirect is no gesture of the user's).
  const Asked* start = asked_about(load_start_, load_referer_);
  detail::TopNavigationRequest request;
  request.url = url;
  request.redirect = redirected;
  request.user_initiated = start != nullptr && start->user_gesture;
  request.load_began_allowed = detail::is_home_or_local(rules_, load_start_) ||
                               (!sign_in_origin_.empty() && origin_of(load_start_) == sign_in_origin_);
  request.sign_in_origin = sign_in_origin_;
  request.initiator = load_initiator_;
  const detail::TopNavigation decision = detail::decide_top_navigation(rules_, request);
  if (decision == detail::TopNavigation::allow) return true;
  loading_ = false;
  // A link the user followed opens outside, where it pointed (a redirect it led to goes there too).
  if (decision == detail::TopNavigation::open_outside || (redirected && request.user_initiated)) {
    auto target = weburl::parse(redirected ? load_start_ : url);
    if (target && (target->scheme() == "https" || target->scheme() == "http")) {
      open_outside(target->href());
      return false;
    }
  }
  detail::page_log("shell: cancelled a navigation of the window to `" + detail::escape_for_log(url) + "`");
  return false;
}

void WkgNavigation::open_outside(const std::string& url) {
  open_in_default_handler(*backend_, url);
}

}  // namespace shell::platform::gtk
