/*
 * Puts a title bar of the program's own above a page that shows no header for the window's
 * controls. An injected script reports whether the header is there, a timer settles the matter for
 * pages that do not answer in time, and window events tell of full screen. All of these feed
 * state_, and apply() then shows or hides the bar as state_ decides. Each commit draws a new key,
 * hands it to the view and restarts the wait, and a report counts only if it carries that key.
 */
#include <cstdio>

#include "core/policy/origin_strip.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/gtk/gtk_bar_release.hpp"
#include "platform/gtk/gtk_caption_press.hpp"
#include "platform/gtk/gtk_title_bar.hpp"
#include "platform/gtk/wkg_view_key.hpp"
#include "shell/log.hpp"

namespace shell::platform::gtk {
namespace {

constexpr const char* kWorld = "shell-title-bar";
constexpr const char* kHandler = "shell-title-bar";
// A document that has loaded shows its header within this much longer, or gets the bar: a client
// that draws its header just after its load event does not make the bar flash.
constexpr guint kAfterLoadMs = 500;
// A document still loading after this long gets the bar if it has no header yet.
constexpr guint kLoadingMs = 5000;

std::string css_colour(const Rgba& c, double alpha) {
  char text[64];
  std::snprintf(text, sizeof text, "rgba(%u, %u, %u, %.2f)", c.r, c.g, c.b, alpha);
  return text;
}

// The bar's style, for every window of the program (the colours are the program's).
void install_style(const OwnTitleBar& bar) {
  // The provider is attached to the whole screen, so one is enough. The first bar's colours stay
  // in force, and the argument of later calls is ignored.
  static bool installed = false;
  if (installed) return;
  installed = true;
  const std::string text = css_colour(bar.text, 1.0);
  const std::string css =
      "#shell-title-bar, #shell-title-bar-row { background-color: " + css_colour(bar.background, 1.0) +
      "; color: " + text +
      "; }\n"
      "#shell-title-bar label { color: " +
      text +
      "; }\n"
      "#shell-title-bar button { background: none; border: none; box-shadow: none; border-radius: 0; "
      "min-width: 36px; min-height: 24px; padding: 0; color: " +
      css_colour(bar.text, 0.8) +
      "; "
      "outline-color: transparent; }\n"
      "#shell-title-bar button:hover { background-color: " +
      css_colour(bar.text, 0.14) + "; color: " + text +
      "; }\n"
      "#shell-title-bar button:focus { outline: 2px solid " +
      text +
      "; outline-offset: -4px; }\n"
      "#shell-title-bar button#shell-title-bar-close:hover { background-color: #e81123; color: #ffffff; }\n";
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()), nullptr);
  // Application priority outranks the theme's rules for buttons and labels, while a user's own
  // stylesheet still outranks this one.
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The screen's style context holds a reference of its own, so the provider lives on after this.
  g_object_unref(provider);
}

// The buttons carry only an icon. The tooltip names them for the eye and the accessible name for a
// screen reader, so both are set together and cannot drift apart when the maximize button changes
// its meaning.
void name_control(GtkWidget* button, std::string_view name) {
  const std::string text(name);
  gtk_widget_set_tooltip_text(button, text.c_str());
  atk_object_set_name(gtk_widget_get_accessible(button), text.c_str());
}

// The id becomes the widget's name, which the "#..." selectors in install_style() match, so a
// renamed button loses its style. The image passed out through icon_out belongs to the button; it
// lets the caller change the icon later without a new button.
GtkWidget* control(const char* id, const char* icon_name, std::string_view name,
                   GtkWidget** icon_out = nullptr) {
  GtkWidget* button = gtk_button_new();
  gtk_widget_set_name(button, id);
  GtkWidget* icon = gtk_image_new_from_icon_name(icon_name, GTK_ICON_SIZE_MENU);
  gtk_container_add(GTK_CONTAINER(button), icon);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  // A click leaves the keyboard's focus where it was (in the page); F6 brings it to the buttons.
  gtk_widget_set_focus_on_click(button, FALSE);
  name_control(button, name);
  if (icon_out != nullptr) *icon_out = icon;
  return button;
}

}  // namespace

// Builds the hidden row first, then connects to the window and the view, and installs the script
// last. It takes a reference of its own on the content manager, because the destructor still
// disconnects and unregisters there. The view and the window are held as plain pointers and must
// outlive this object.
GtkTitleBar::GtkTitleBar(const OwnTitleBar& bar, WebKitWebView* view, GtkWindow* window,
                         detail::NavigationRules rules, std::function<void()> close)
    : view_(view),
      content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view)))),
      window_(window),
      rules_(std::move(rules)),
      close_(std::move(close)) {
  install_style(bar);
  box_ = gtk_event_box_new();
  g_object_ref_sink(box_);
  gtk_widget_set_name(box_, "shell-title-bar");
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(row, "shell-title-bar-row");
  // A width of -1 leaves the width to the layout; 32 is a minimum height, which a large font can
  // exceed.
  gtk_widget_set_size_request(row, -1, 32);
  const char* title = gtk_window_get_title(window);
  title_ = gtk_label_new(title != nullptr ? title : "");
  gtk_label_set_ellipsize(GTK_LABEL(title_), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(title_), 0.0F);
  gtk_widget_set_margin_start(title_, 12);
  gtk_box_pack_start(GTK_BOX(row), title_, TRUE, TRUE, 0);

  GtkWidget* minimize = control("shell-title-bar-minimize", "window-minimize-symbolic", "Minimize");
  minimize_ = minimize;
  maximize_ = control("shell-title-bar-maximize", "window-maximize-symbolic",
                      detail::maximize_control_name(false), &maximize_icon_);
  GtkWidget* close_button = control("shell-title-bar-close", "window-close-symbolic", "Close");
  // Swapped, so that the window arrives as the first argument, where gtk_window_iconify expects
  // it, in place of the button.
  g_signal_connect_swapped(minimize, "clicked", G_CALLBACK(gtk_window_iconify), window);
  // Asks the window for its state at each click rather than keeping a flag, so the button also
  // does the right thing after the window manager has maximized the window.
  g_signal_connect(maximize_, "clicked", G_CALLBACK(+[](GtkButton*, gpointer w) {
                     auto* win = GTK_WINDOW(w);
                     if (gtk_window_is_maximized(win)) {
                       gtk_window_unmaximize(win);
                     } else {
                       gtk_window_maximize(win);
                     }
                   }),
                   window);
  g_signal_connect(close_button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                     auto* bar_self = static_cast<GtkTitleBar*>(self);
                     if (bar_self->close_) bar_self->close_();
                   }),
                   this);
  // Packing from the end puts the first widget outermost: close, maximize, minimize in this order
  // read as minimize, maximize, close from left to right.
  gtk_box_pack_end(GTK_BOX(row), close_button, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(row), maximize_, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(row), minimize, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(box_), row);
  gtk_widget_show_all(row);
  gtk_widget_set_no_show_all(box_, TRUE);  // shown only for a page without its header
  gtk_widget_hide(box_);
  act_as_caption(box_);
  g_signal_connect(window, "window-state-event", G_CALLBACK(&GtkTitleBar::on_window_state), this);
  g_signal_connect(window, "notify::title", G_CALLBACK(&GtkTitleBar::on_title), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(&GtkTitleBar::on_load_changed), this);

  // The shell's own script, in a world of its own, in the top documents of the window's own origins.
  const std::string source = detail::only_in_own_origins(
      rules_, detail::header_presence_script(
                  bar.header_selector,
                  // Keyed with this view's key (wkg_view_key.hpp): a popup's view runs this script
                  // too. The answer last given waits for the key, and goes when it comes.
                  "(function (handler) {\n"
                  "    var key = typeof window.__shellBarKey === 'string' ? window.__shellBarKey : '';\n"
                  "    var last = null;\n"
                  "    function send() { if (key && last !== null) handler.postMessage(key + ' ' + last); }\n"
                  "    window.__shellSetBarKey = function (given) { key = String(given); send(); };\n"
                  "    return function (present) { last = present ? 'present' : 'absent'; send(); };\n"
                  "  })(window.webkit.messageHandlers['shell-title-bar'])"));
  // Both URL lists are null, so WebKit injects the script into every top document, and the limit
  // to certain origins rests on the wrapper around the source. The named world keeps the script's
  // globals, the key among them, out of reach of the page's scripts.
  WebKitUserScript* script =
      webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
  // Connected before the name is registered, so no message can come in with nobody listening. The
  // part after "::" must stay equal to kHandler.
  g_signal_connect(content_, "script-message-received::shell-title-bar",
                   G_CALLBACK(&GtkTitleBar::on_presence), this);
  webkit_user_content_manager_register_script_message_handler_in_world(content_, kHandler, kWorld);
  // A first load that never commits still ends with controls.
  wait_for(kLoadingMs, false);
}

GtkTitleBar::~GtkTitleBar() {
  // The pending timer holds a bare pointer to this object and must not fire after it is gone.
  if (wait_source_ != 0) g_source_remove(wait_source_);
  // The handlers on the content manager, the view and the window were connected with this object
  // as their data, so one call for each of the three removes them.
  g_signal_handlers_disconnect_by_data(content_, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content_, kHandler, kWorld);
  g_object_unref(content_);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  release_bar(box_, this);
}

void GtkTitleBar::committed(const std::string& url) {
  // A fresh key for each document: a report still on its way from the previous one carries the old
  // key and fails the comparison in on_presence().
  key_ = draw_view_key();
  give_view_key(view_, kWorld, "__shellSetBarKey", "__shellBarKey", key_);
  state_.committed(detail::is_home_or_local(rules_, url));
  wait_for(kLoadingMs, false);
  apply();
}

// Keeps at most one timer pending, as a new wait replaces the old one. For example, when loading
// finishes 2 s after the commit, the 5000 ms timer is dropped with 3 s left and a 500 ms one
// starts, so the state settles 2.5 s after the commit. The flag chooses whether state_ hears
// finished() or waited().
void GtkTitleBar::wait_for(guint ms, bool finished) {
  if (wait_source_ != 0) g_source_remove(wait_source_);
  // The unary plus turns each captureless lambda into a plain function pointer, which gives both
  // arms of the choice one type that g_timeout_add accepts.
  auto settle = finished ? +[](gpointer data) -> gboolean {
    auto* self = static_cast<GtkTitleBar*>(data);
    // GLib drops the source once G_SOURCE_REMOVE is returned. A stale id would make the next
    // wait_for() or the destructor remove a source that no longer exists.
    self->wait_source_ = 0;
    self->state_.finished();
    self->apply();
    return G_SOURCE_REMOVE;
  }
  : +[](gpointer data) -> gboolean {
      auto* self = static_cast<GtkTitleBar*>(data);
      self->wait_source_ = 0;
      self->state_.waited();
      self->apply();
      return G_SOURCE_REMOVE;
    };
  wait_source_ = g_timeout_add(ms, settle, this);
}

void GtkTitleBar::on_presence(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<GtkTitleBar*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  char* chars = jsc_value_to_string(value);
  const std::string text = chars;
  g_free(chars);
  // "<key> present" or "<key> absent", from this view's top document alone.
  const auto space = text.find(' ');
  // Splitting at the first space relies on keys that contain none: "k1 absent" gives the key "k1"
  // and the word "absent". A message without a space or with another key is dropped.
  if (space == std::string::npos || !detail::same_key(std::string_view(text).substr(0, space), self->key_))
    return;
  const std::string_view said = std::string_view(text).substr(space + 1);
  // Without this test the comparison below would take any unknown word for "absent".
  if (said != "present" && said != "absent") return;
  self->state_.header(said == "present");
  self->apply();
}

void GtkTitleBar::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // WebKit ends a failed load with this event too, so an error also leads to the short wait.
  if (event != WEBKIT_LOAD_FINISHED) return;
  static_cast<GtkTitleBar*>(data)->wait_for(kAfterLoadMs, true);
}

gboolean GtkTitleBar::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<GtkTitleBar*>(data);
  const bool maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  name_control(self->maximize_, detail::maximize_control_name(maximized));
  gtk_image_set_from_icon_name(GTK_IMAGE(self->maximize_icon_),
                               maximized ? "window-restore-symbolic" : "window-maximize-symbolic",
                               GTK_ICON_SIZE_MENU);
  self->state_.fullscreen((event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
  self->apply();
  // GtkNativeWindow connects to the same signal after this object does. TRUE would end the
  // emission here and leave its maximized_, minimized_ and fullscreen_ out of date.
  return FALSE;
}

void GtkTitleBar::on_title(GtkWindow* window, GParamSpec*, gpointer data) {
  const char* title = gtk_window_get_title(window);
  gtk_label_set_text(GTK_LABEL(static_cast<GtkTitleBar*>(data)->title_), title != nullptr ? title : "");
}


// Goes to the minimize button, the first in the row. False means that the bar is hidden and the
// focus did not move.
bool GtkTitleBar::take_focus() {
  if (!shown_) return false;
  gtk_widget_grab_focus(minimize_);
  return true;
}

// Looks for a descendant of the box, since the focus sits on one of the buttons and not on the box
// itself.
bool GtkTitleBar::has_focus() const {
  GtkWidget* focus = gtk_window_get_focus(window_);
  return focus != nullptr && gtk_widget_is_ancestor(focus, box_);
}

// Each change of state_ must be followed by a call to this, or the bar keeps its old visibility.
// An unchanged answer returns early, so repeated events neither touch the widget nor fill the log.
void GtkTitleBar::apply() {
  const bool shown = state_.shown();
  if (shown == shown_) return;
  shown_ = shown;
  gtk_widget_set_visible(box_, shown);
  log::write(shown ? "shell: the page has no header for the window's controls; the program's title bar shows"
                   : "shell: the program's title bar is hidden");
}

}  // namespace shell::platform::gtk
