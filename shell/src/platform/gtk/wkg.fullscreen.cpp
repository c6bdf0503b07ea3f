#include "platform/gtk/wkg_fullscreen.hpp"

#include "core/log/page_log.hpp"
#include "core/runtime/page_message.hpp"

namespace shell::platform::gtk {
namespace {

// Run in a script world of the program's own, in the top frame. The chain of full-screen elements
// is followed down through the frames: each frame's document must be one the top document can
// reach (of its origin: the service's, as may_enter_fullscreen asked). A frame of another origin
// anywhere in it, a foreign frame inside a frame of the service's too, sends the page back at
// once. When the engine asks before the document is full screen, the same check runs as it gets
// there. `kRefuse` sends back whatever it is, now or as it gets there.
constexpr const char* kCheck = R"JS((function () {
  function chain() {
    var doc = document;
    for (var depth = 0; ; depth++) {
      var element = doc.fullscreenElement || doc.webkitFullscreenElement;
      if (!element) return depth === 0 ? 'none' : 'ok';
      if (element.tagName !== 'IFRAME' && element.tagName !== 'FRAME') return 'ok';
      var inner = null;
      try { inner = element.contentDocument; } catch (e) { inner = null; }
      if (!inner) return 'foreign';
      doc = inner;
    }
  }
  function exit() { (document.exitFullscreen || document.webkitExitFullscreen).call(document); }
  // Sent back as it got there, since the last check: say so now (this world's own global).
  if (window.shellFullscreenSentBack) {
    window.shellFullscreenSentBack = false;
    return 'foreign';
  }
  var verdict = chain();
  if (verdict === 'foreign') exit();
  if (verdict === 'none') {
    var later = function () {
      document.removeEventListener('fullscreenchange', later);
      document.removeEventListener('webkitfullscreenchange', later);
      if (chain() !== 'foreign') return;
      window.shellFullscreenSentBack = true;
      exit();
    };
    document.addEventListener('fullscreenchange', later);
    document.addEventListener('webkitfullscreenchange', later);
  }
  return verdict;
})())JS";
constexpr const char* kRefuse = R"JS((function () {
  var exit = function () { (document.exitFullscreen || document.webkitExitFullscreen).call(document); };
  if (document.fullscreenElement || document.webkitFullscreenElement) {
    exit();
    return true;
  }
  var later = function () {
    document.removeEventListener('fullscreenchange', later);
    document.removeEventListener('webkitfullscreenchange', later);
    if (document.fullscreenElement || document.webkitFullscreenElement) exit();
  };
  document.addEventListener('fullscreenchange', later);
  document.addEventListener('webkitfullscreenchange', later);
  return false;
})())JS";
constexpr const char* kExit = R"JS((function () {
  var exit = document.exitFullscreen || document.webkitExitFullscreen;
  if (document.fullscreenElement || document.webkitFullscreenElement) exit.call(document);
  return true;
})())JS";
constexpr const char* kWorld = "shell-fullscreen";

}  // namespace

WkgFullscreen::WkgFullscreen(WebKitWebView* view, GtkWindow* window, GtkOverlay* overlay,
                             detail::NavigationRules rules, std::function<std::string()> top_document)
    : view_(view), window_(window), rules_(std::move(rules)), top_document_(std::move(top_document)) {
  notice_ = gtk_label_new(kNotice);
  gtk_widget_set_name(notice_, "shell-fullscreen-notice");
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(
      css,
      "#shell-fullscreen-notice { background: rgba(20, 20, 24, 0.88); color: #ffffff; padding: 10px 18px; "
      "border-radius: 8px; font-size: 15px; }",
      -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(notice_), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  gtk_widget_set_halign(notice_, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(notice_, GTK_ALIGN_START);
  gtk_widget_set_margin_top(notice_, 24);
  gtk_widget_set_no_show_all(notice_, TRUE);
  gtk_overlay_add_overlay(overlay, notice_);
  gtk_overlay_set_overlay_pass_through(overlay, notice_, TRUE);
  g_signal_connect(view, "button-press-event", G_CALLBACK(&WkgFullscreen::on_press), this);
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(&WkgFullscreen::on_enter), this);
  g_signal_connect(view, "leave-fullscreen", G_CALLBACK(&WkgFullscreen::on_leave), this);
  g_signal_connect(window, "key-press-event", G_CALLBACK(&WkgFullscreen::on_key), this);
}

WkgFullscreen::~WkgFullscreen() {
  if (notice_timer_ != 0) g_source_remove(notice_timer_);
  if (check_timer_ != 0) g_source_remove(check_timer_);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
}

gboolean WkgFullscreen::on_press(GtkWidget*, GdkEventButton*, gpointer data) {
  static_cast<WkgFullscreen*>(data)->last_press_us_ = g_get_monotonic_time();
  return FALSE;
}

gboolean WkgFullscreen::on_enter(WebKitWebView*, gpointer data) {
  auto* self = static_cast<WkgFullscreen*>(data);
  const std::int64_t since_press =
      self->last_press_us_ < 0 ? -1 : (g_get_monotonic_time() - self->last_press_us_) / 1000;
  const std::string top = self->top_document_();
  if (!detail::may_enter_fullscreen(self->rules_, top, since_press)) {
    detail::page_log("shell: refused full screen to `" + detail::escape_for_log(top) + "`");
    // The window stays as it is, and the element does not fill the view either.
    webkit_web_view_evaluate_javascript(self->view_, kRefuse, -1, kWorld, nullptr, nullptr, nullptr, nullptr);
    return TRUE;
  }
  self->full_ = true;
  gtk_widget_show(self->notice_);
  detail::page_log("shell: the page went full screen; the program shows how to leave (Esc)");
  if (self->notice_timer_ != 0) g_source_remove(self->notice_timer_);
  self->notice_timer_ = g_timeout_add_seconds(
      3,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<WkgFullscreen*>(data);
        self->notice_timer_ = 0;
        gtk_widget_hide(self->notice_);
        return G_SOURCE_REMOVE;
      },
      self);
  // Which element fills the screen: checked at once (and, if the document is not full screen yet,
  // as it gets there), and once more when the engine has long entered, to say so in the log.
  self->check_the_element();
  if (self->check_timer_ != 0) g_source_remove(self->check_timer_);
  self->check_timer_ = g_timeout_add(
      300,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<WkgFullscreen*>(data);
        self->check_timer_ = 0;
        self->check_the_element();
        return G_SOURCE_REMOVE;
      },
      self);
  return FALSE;  // the engine goes full screen
}

void WkgFullscreen::check_the_element() {
  webkit_web_view_evaluate_javascript(
      view_, kCheck, -1, kWorld, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value == nullptr) return;
        char* text = jsc_value_to_string(value);
        if (std::string(text) == "foreign")
          detail::page_log("shell: refused full screen to a frame of another origin");
        g_free(text);
        g_object_unref(value);
      },
      nullptr);
}

gboolean WkgFullscreen::on_leave(WebKitWebView*, gpointer data) {
  auto* self = static_cast<WkgFullscreen*>(data);
  self->full_ = false;
  self->hide_notice();
  return FALSE;
}

void WkgFullscreen::hide_notice() {
  if (notice_timer_ != 0) {
    g_source_remove(notice_timer_);
    notice_timer_ = 0;
  }
  gtk_widget_hide(notice_);
}

gboolean WkgFullscreen::on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<WkgFullscreen*>(data);
  if (!self->full_ || event->keyval != GDK_KEY_Escape) return FALSE;
  self->leave();
  return TRUE;  // Esc leaves full screen whatever the page does with keys
}

void WkgFullscreen::leave() {
  webkit_web_view_evaluate_javascript(view_, kExit, -1, kWorld, nullptr, nullptr, nullptr, nullptr);
  gtk_window_unfullscreen(window_);
  full_ = false;
  hide_notice();
}

}  // namespace shell::platform::gtk
