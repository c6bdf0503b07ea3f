// Where the top-level frame of a WebKitGTK web view may go, what opens outside, and which document
// is committed in the top frame (the caller for admission and permissions). The decisions are the
// core's (core/policy/navigation_policy.hpp); this translates the engine's signals into them.
//
// WebKitGTK asks about every frame's navigations alike and does not say which frame; it names the
// top frame only in its load signals, its main resource and when it asks about a response. So a
// navigation is checked twice. First when the engine asks, before any request leaves: only the
// schemes a frame may load pass, the local origin only for the program's own loads, and a link or
// form that the program saw the user activate in the top document (its own script world there
// tells it, before the engine asks: wkg_press.js) is judged by the top-level rules at once, so that
// what they send outside or cancel is never requested. Then, for what the first question cannot
// attribute, when the top frame's main response is in, after any redirects and before anything of
// it is shown (the top-level rules); a top document that no server answers (about:, data:, blob:)
// never gets that far, and is stopped as it starts. Where that load began and whether it was redirected are
// read from the top frame's own main resource (its first request and the redirects of it), never from another
// frame's question; so is who started it (the program, the top document, another document: its Referer and
// Sec-Fetch-Site).
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "core/policy/navigation_policy.hpp"
#include "platform/backend.hpp"

namespace shell::platform::gtk {

class WkgNavigation {
 public:
  // `fallback_page`: HTML shown at the local origin when a top-level load of the home origin fails
  // (empty: the engine's error page); the load is then retried, sooner when the network comes back.
  // A retry first connects to the service in the background (a connection of its own, which the
  // page does not see), and loads the page only once the service can be reached: the fallback page
  // stays as it is meanwhile, with the keyboard's focus and a screen reader's place.
  WkgNavigation(WebKitWebView* view, detail::NavigationRules rules, Backend& backend,
                std::function<void()> on_commit, std::string fallback_page = {});
  ~WkgNavigation();
  WkgNavigation(const WkgNavigation&) = delete;
  WkgNavigation& operator=(const WkgNavigation&) = delete;

  // The address of the document committed in the top frame (empty before the first commit).
  [[nodiscard]] const std::string& committed_url() const { return committed_; }
  // Whether a new top-level document is on its way and not yet committed.
  [[nodiscard]] bool loading() const { return loading_; }
  [[nodiscard]] const detail::NavigationRules& rules() const { return rules_; }
  // The one limit on what the window's pages open outside (links here; window.open, popups and the
  // context menu in wkg_popups.hpp and wkg_context_menu.hpp).
  [[nodiscard]] detail::NewWindowLimiter& new_windows() { return new_windows_; }
  // The program's own loads of the top frame (its start page, the way back, a reload after a crash):
  // known as the program's, whatever the page shows.
  void load(const std::string& url);
  // Reloads the page (from the network alone with `bypass_cache`); on the fallback page, tries the
  // page that failed again at once.
  void reload(bool bypass_cache = false);

 private:
  struct Press {
    bool form;        // a form's submission (its action, without query); else a link's address
    std::string url;  // normalised
    std::int64_t at_ms;
  };
  struct Asked {
    std::string url;
    std::string referer;
    bool user_gesture;
    bool redirect;
  };
  static gboolean on_decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                            gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error,
                                 gpointer self);
  static gboolean on_tls_failed(WebKitWebView*, gchar* failing_uri, GTlsCertificate*, GTlsCertificateFlags,
                                gpointer self);
  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self);
  static void on_resource_started(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest* request,
                                  gpointer self);
  static void on_main_request_sent(WebKitWebResource*, WebKitURIRequest*, WebKitURIResponse* redirected_from,
                                   gpointer self);
  static void on_press(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  // Whether the engine's question about `url` is the one a press the program saw leads to (taken
  // once).
  bool take_press(const std::string& url, WebKitNavigationType type);
  void forget_main_resource();
  // Shows the fallback page for a failed load of `url`, and plans the next try.
  bool show_fallback(const std::string& url, const char* reason);
  // Shows the program's own page for an address of the local origin that names no file.
  bool show_missing(const std::string& url);
  void retry();
  // Plans the next retry after the current wait.
  void plan_retry();
  static void on_probed(GObject* client, GAsyncResult* result, gpointer self);
  void cancel_retry();
  // Retries at once when the network comes back (connected at the first fallback, then kept).
  void watch_network();
  // Whether the top frame may show the document of this main response; opens it outside or cancels
  // it (one log line) when not.
  bool top_level_response(const std::string& url);
  void open_outside(const std::string& url);
  [[nodiscard]] const Asked* asked_about(const std::string& url, const std::string& referer) const;

  WebKitWebView* view_;
  detail::NavigationRules rules_;
  Backend* backend_;
  std::function<void()> on_commit_;
  std::string committed_;
  bool loading_ = false;
  std::string load_start_;  // where the top frame's current load began: its main resource's first request
  bool load_redirected_ = false;                                   // a server redirected that request
  std::string load_referer_;                                       // that request's Referer
  detail::Initiator load_initiator_ = detail::Initiator::unknown;  // who started that load
  std::string program_load_;                    // the address of the program's own load, until it starts
  WebKitWebResource* main_resource_ = nullptr;  // watched for redirects (a reference is held)
  std::string sign_in_origin_;  // the origin of a foreign document shown (only a sign-in redirect gets there)
  std::deque<Asked> asked_;     // the engine's latest navigation questions, newest last
  WebKitUserContentManager* content_;  // where the press reports come from (a reference is held)
  std::deque<Press> presses_;          // the latest presses in the top document, newest last
  std::string last_own_;               // the last document of the window's own origins committed
  std::string fallback_page_;
  std::string failed_url_;  // the home address whose load failed, while the fallback shows
  guint retry_source_ = 0;
  GCancellable* probe_ = nullptr;  // the background connection to the service, while it is made
  int retry_delay_s_ = 0;  // the next wait: 2 s, doubling to 60 s
  gulong network_handler_ = 0;
  detail::NewWindowLimiter new_windows_;
};

}  // namespace shell::platform::gtk
