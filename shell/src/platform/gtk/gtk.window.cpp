/*
 * Runs one top-level GTK window around a WebKit view. create() turns the configuration into
 * widgets, builds the helpers in the order in which they need each other, and starts the first
 * load last. From then on navigation_ is the centre: its commit callback tells the bars and the
 * other helpers of each new document, and several of them ask it for the current URL. GTK events
 * arrive in static handlers that get the object as their data, while the other methods carry out
 * requests or report state, with positions and sizes multiplied by the scale factor. The
 * destructor takes the helpers down in reverse order.
 */
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/log/start_timeline.hpp"
#include "core/policy/origin_strip.hpp"
#include "core/policy/page_keys.hpp"
#include "core/system/first_window_rect.hpp"
#include "platform/gtk/gtk_dialog_name.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "shell/log.hpp"

namespace shell::platform::gtk {

namespace {

constexpr int kResizeBorder = 6;  // logical pixels along each edge of a window without decorations

GdkDevice* pointer_device(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  return gdk_seat_get_pointer(gdk_display_get_default_seat(display));
}

// These are CSS cursor names, the form that gdk_cursor_new_from_name() takes in on_motion().
const char* cursor_name(GdkWindowEdge edge) {
  switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST:
      return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH:
      return "n-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST:
      return "ne-resize";
    case GDK_WINDOW_EDGE_WEST:
      return "w-resize";
    case GDK_WINDOW_EDGE_EAST:
      return "e-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST:
      return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH:
      return "s-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST:
      return "se-resize";
  }
  return "default";
}

std::string start_url(const WindowConfig& config) {
  if (config.url.kind == WindowUrl::Kind::embedded) {
    std::string path = config.url.text;
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    return "shell://localhost/" + path;
  }
  return config.url.text;
}

const char* termination_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "it used more memory than allowed";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "ended by the program";
  }
  return "unknown reason";
}

// The first size never exceeds the work area of the monitor the window opens on: not every window
// manager cuts an oversized window, and then its bottom (the chat's composer) starts off screen.
void fit_to_work_area(GtkWindow* window, const WindowConfig& config) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  // GDK may know of no primary monitor, as on Wayland, so the first one in the list stands in.
  // With no monitor at all the configured size stays.
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  // A missing coordinate starts at the work area's corner and not at 0. With a 40 pixel panel
  // along the top and no y given, the wanted rectangle begins at y = 40.
  const detail::ScreenRect wanted{config.x ? static_cast<int>(*config.x) : area.x,
                                  config.y ? static_cast<int>(*config.y) : area.y,
                                  static_cast<int>(config.width), static_cast<int>(config.height)};
  const detail::ScreenRect fitted =
      detail::fit_first_window({area.x, area.y, area.width, area.height}, wanted, config.center);
  // A size that already fits leaves the window as create() placed it; the position is changed only
  // together with the size.
  if (fitted.width == wanted.width && fitted.height == wanted.height) return;
  gtk_window_set_default_size(window, fitted.width, fitted.height);
  gtk_window_move(window, fitted.x, fitted.y);
}

}  // namespace

// The order of steps matters. The visual must be set before the window is realized, the view and
// the bars must exist before they are packed, and navigation_ must exist before the helpers that
// take its rules. The load comes last, since its commit callback uses nearly all of them.
Result<std::unique_ptr<NativeWindow>> GtkNativeWindow::create(const WindowSpec& spec, WindowEvents& events,
                                                              WebEnvironment& web, Desktop& desktop,
                                                              Backend& backend) {
  const WindowConfig& config = spec.config;
  std::unique_ptr<GtkNativeWindow> self(new GtkNativeWindow(events, backend));
  self->decorated_ = config.decorations;
  self->resizable_ = config.resizable;

  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  self->window_ = GTK_WINDOW(widget);
  GtkWindow* window = self->window_;
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  // Each hint covers both dimensions, so the one that was not configured needs a neutral value. A
  // min_width of 400 alone gives a minimum of 400 x 0; a max_height of 900 alone gives a maximum
  // width of G_MAXSHORT, 32767, which is no limit in practice.
  if (config.min_width || config.min_height || config.max_width || config.max_height) {
    GdkGeometry geometry{};
    int hints = 0;
    if (config.min_width || config.min_height) {
      geometry.min_width = static_cast<int>(config.min_width.value_or(0));
      geometry.min_height = static_cast<int>(config.min_height.value_or(0));
      hints |= GDK_HINT_MIN_SIZE;
    }
    if (config.max_width || config.max_height) {
      geometry.max_width = static_cast<int>(config.max_width.value_or(G_MAXSHORT));
      geometry.max_height = static_cast<int>(config.max_height.value_or(G_MAXSHORT));
      hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  }
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (config.x && config.y) gtk_window_move(window, static_cast<int>(*config.x), static_cast<int>(*config.y));
  // Comes after the size and placement above because it may replace both.
  fit_to_work_area(window, config);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_keep_below(window, config.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  if (config.visible_on_all_workspaces) gtk_window_stick(window);
  gtk_window_set_focus_on_map(window, config.focus);
  gtk_window_set_accept_focus(window, config.focusable);
  gtk_window_set_deletable(window, config.closable);
  if (config.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(widget);
    // GTK takes a new visual only before the widget is realized, which happens near the end of
    // this function. Where the screen has no visual with an alpha channel, the window keeps the
    // default one.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(widget, visual);
    gtk_widget_set_app_paintable(widget, TRUE);
  }
  if (config.theme) {
    // This setting belongs to the whole process and not to one window: the last window created
    // with a theme decides for all of them. A window without a theme leaves it alone.
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 *config.theme == Theme::dark, nullptr);
  }
  // The two arms differ in type, so the result is a temporary string; the const reference keeps it
  // alive to the end of the function.
  const std::string& identifier = spec.context != nullptr ? spec.context->config.identity.identifier : "";
  if (!identifier.empty() && gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), identifier.c_str())) {
    // Installed: the theme's icon of the program's name, at whatever size is asked for.
    gtk_window_set_icon_name(window, identifier.c_str());
  } else if (spec.context != nullptr && spec.context->default_window_icon) {
    const Icon& icon = *spec.context->default_window_icon;
    // The pixbuf borrows the icon's bytes without copying them, and no destroy function is given,
    // so the context's icon must stay in place and unchanged as long as the pixbuf is in use. A
    // row is four bytes for each pixel: 128 bytes for an icon 32 pixels wide.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                 static_cast<int>(icon.width), static_cast<int>(icon.height),
                                                 static_cast<int>(icon.width * 4), nullptr, nullptr);
    gtk_window_set_icon(window, pixbuf);
    g_object_unref(pixbuf);
  }

  // The page boundary: where the top frame may go, the transport of page calls, permissions.
  detail::NavigationRules rules{"", "shell", "localhost"};
  // Only an external address that parses sets home_origin. Otherwise the rules stay at the shell
  // scheme and the host localhost from the line above.
  if (config.url.kind == WindowUrl::Kind::external) {
    if (auto home = weburl::parse(config.url.text)) rules.home_origin = home->origin();
  }
  self->web_context_ = web.context_for(config);
  self->view_ = create_webview(spec, self->web_context_, rules);
  detail::start_mark("web view made");
  // The program's own strip above the page, for documents of other origins; the web view fills the rest.
  GtkNativeWindow* raw = self.get();
  // The button names the window the user knows by its title ("Back to Velmoran Chat"); the
  // product's name when the record has no title.
  const std::string product = !config.title.empty() || spec.context == nullptr
                                  ? config.title
                                  : spec.context->config.identity.product_name.value_or("");
  // The lambda holds a copy of config, because the caller's spec may be gone by the time of the
  // click. It looks up navigation_ only when it runs, as that member does not exist yet at this
  // point.
  self->strip_ = std::make_unique<GtkOriginStrip>(rules, detail::back_button_label(product), [raw, config] {
    raw->navigation_->load(start_url(config));
  });
  if (spec.title_bar) {
    self->title_bar_ = std::make_unique<GtkTitleBar>(*spec.title_bar, self->view_, window, rules,
                                                     [raw] { raw->events_->close_requested(); });
  }
  // From top to bottom: title bar, strip, page. Only the view is packed to expand, so a bar that
  // shows takes its natural height from the page, and a hidden one takes no room.
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  if (self->title_bar_) gtk_box_pack_start(GTK_BOX(column), self->title_bar_->widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), self->strip_->widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(self->view_), TRUE, TRUE, 0);
  self->overlay_ = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(self->overlay_), column);
  gtk_container_add(GTK_CONTAINER(window), self->overlay_);

  g_signal_connect(widget, "delete-event", G_CALLBACK(&GtkNativeWindow::on_delete), self.get());
  g_signal_connect(widget, "window-state-event", G_CALLBACK(&GtkNativeWindow::on_window_state), self.get());
  g_signal_connect(widget, "key-press-event", G_CALLBACK(&GtkNativeWindow::on_key), self.get());
  // Scales each channel from 0..255 to the 0..1 that GDK uses, so 51 becomes 0.2. For a
  // transparent window the member stays unset, which turns paint_background() into a no-op.
  if (config.background_color && !config.transparent) {
    const Rgba& c = *config.background_color;
    self->start_background_ = GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
  }
  // The view has to receive motion and presses for on_motion() and on_press() to find the resize
  // border.
  gtk_widget_add_events(GTK_WIDGET(self->view_), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
  g_signal_connect(self->view_, "button-press-event", G_CALLBACK(&GtkNativeWindow::on_press), self.get());
  g_signal_connect(self->view_, "motion-notify-event", G_CALLBACK(&GtkNativeWindow::on_motion), self.get());

  g_signal_connect(self->view_, "web-process-terminated", G_CALLBACK(&GtkNativeWindow::on_crash), self.get());

  // The rules are moved away here. Code further down must take them from navigation_->rules() and
  // not from the local variable.
  self->navigation_ = std::make_unique<WkgNavigation>(
      self->view_, std::move(rules), backend,
      [raw] {
        // Runs at each commit, when committed_url() already names the new document. The window's
        // listener comes last, so the window's own parts have moved on to that document before
        // anything outside hears of it. Any helper added to this list must be built before load()
        // is called.
        raw->strip_->committed(raw->navigation_->committed_url());
        if (raw->title_bar_) raw->title_bar_->committed(raw->navigation_->committed_url());
        raw->attention_->document_committed();
        raw->paint_background();
        raw->transport_->document_committed();
        raw->asker_->document_committed();
        raw->dialogs_->document_committed();
        raw->events_->document_committed();
      },
      spec.fallback_page);
  // Gets a function rather than a string, since the committed URL changes with each navigation and
  // a copy taken now would go stale.
  self->transport_ = std::make_unique<WkgTransport>(
      self->view_, spec.call_key, events, backend, [raw] { return raw->navigation_->committed_url(); },
      raw->navigation_->rules());
  self->asker_ = std::make_unique<WkgAsker>(self->view_, raw->navigation_->rules());
  self->permissions_ =
      std::make_unique<WkgPermissions>(self->view_, window, *self->navigation_, *self->asker_, backend);
  self->dialogs_ = std::make_unique<WkgDialogs>(self->view_, window, *self->navigation_, *self->asker_);
  self->downloads_ = std::make_unique<WkgDownloads>(self->view_, self->web_context_, desktop.notifications,
                                                    desktop.launcher, raw->navigation_->rules());
  self->attention_ = std::make_unique<WkgAttention>(self->view_, window, desktop.launcher,
                                                    desktop.notifications, raw->navigation_->rules(),
                                                    [raw] { return raw->navigation_->committed_url(); });
  self->popups_ = std::make_unique<WkgPopups>(self->view_, window, raw->navigation_->rules(),
                                              raw->navigation_->new_windows(), backend, desktop.notifications,
                                              desktop.launcher);
  self->context_menu_ = std::make_unique<WkgContextMenu>(self->view_, raw->navigation_->new_windows(),
                                                         backend, *self->downloads_);
  self->fullscreen_control_ = std::make_unique<WkgFullscreen>(
      self->view_, window, GTK_OVERLAY(self->overlay_), raw->navigation_->rules(),
      [raw] { return raw->navigation_->committed_url(); });
  self->file_drop_ = std::make_unique<WkgFileDrop>(
      self->view_, raw->navigation_->rules(), [raw] { return raw->navigation_->committed_url(); },
      desktop.notifications, config.drag_drop_enabled);

  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  if (config.visible) {
    gtk_widget_show_all(widget);
    detail::start_mark("window shown");
  } else {
    // A window that starts hidden still gets its GdkWindow this way. start_dragging() fails
    // without one, and snapshot() could not read the frame.
    gtk_widget_realize(widget);
  }
  self->navigation_->load(start_url(config));
  return std::unique_ptr<NativeWindow>(std::move(self));
}

GtkNativeWindow::~GtkNativeWindow() {
  *alive_ = false;
  // The exact reverse of the order in create(). permissions_ and dialogs_ were handed navigation_
  // and asker_, and context_menu_ was handed downloads_, so each goes before what it was built on.
  // A new helper belongs at the matching place in both lists.
  file_drop_.reset();
  fullscreen_control_.reset();
  context_menu_.reset();
  popups_.reset();  // the popups close with the window
  attention_.reset();
  downloads_.reset();
  dialogs_.reset();
  permissions_.reset();
  asker_.reset();
  transport_.reset();
  navigation_.reset();
  title_bar_.reset();
  strip_.reset();
  if (view_ != nullptr) g_signal_handlers_disconnect_by_data(view_, this);
  // The handlers go first, because destroying the widget can emit signals, which would then reach
  // an object that is half torn down.
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
  // Drops the reference on the context only after the window and its widgets have been destroyed.
  if (web_context_ != nullptr) g_object_unref(web_context_);
}

gboolean GtkNativeWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  // The shell's close handling destroys the window; GTK must not do it on its own.
  static_cast<GtkNativeWindow*>(data)->events_->close_requested();
  return TRUE;
}

// Keeps copies because the window manager can change the state without any call from here.
// edge_at() reads maximized_ and fullscreen_, and snapshot() reads minimized_ and fullscreen_.
gboolean GtkNativeWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  self->maximized_ = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  self->minimized_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  self->fullscreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

// Works in the view's own coordinates. In a view 800 wide, x from 0 to 5 is west and x from 794 is
// east. The corners are tested before the sides, because a corner point passes two side tests and
// would otherwise resize in one direction only.
std::optional<GdkWindowEdge> GtkNativeWindow::edge_at(double x, double y) const {
  // These are the cases without a border to grab: the window manager draws one, resizing is off,
  // or the window fills the screen.
  if (decorated_ || !resizable_ || maximized_ || fullscreen_) return std::nullopt;
  const int width = gtk_widget_get_allocated_width(GTK_WIDGET(view_));
  const int height = gtk_widget_get_allocated_height(GTK_WIDGET(view_));
  const bool west = x < kResizeBorder;
  const bool east = x >= width - kResizeBorder;
  const bool north = y < kResizeBorder;
  const bool south = y >= height - kResizeBorder;
  if (north && west) return GDK_WINDOW_EDGE_NORTH_WEST;
  if (north && east) return GDK_WINDOW_EDGE_NORTH_EAST;
  if (south && west) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if (south && east) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (north) return GDK_WINDOW_EDGE_NORTH;
  if (south) return GDK_WINDOW_EDGE_SOUTH;
  if (west) return GDK_WINDOW_EDGE_WEST;
  if (east) return GDK_WINDOW_EDGE_EAST;
  return std::nullopt;
}

gboolean GtkNativeWindow::on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  // GDK reports the second press of a double click as an event type of its own in addition, so
  // only plain presses start a resize.
  if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
  auto edge = self->edge_at(event->x, event->y);
  if (!edge) return FALSE;
  // The window manager takes over the drag from here, which is why it gets root coordinates and
  // the event's own time.
  gtk_window_begin_resize_drag(self->window_, *edge, static_cast<int>(event->button),
                               static_cast<int>(event->x_root), static_cast<int>(event->y_root), event->time);
  return TRUE;  // the page does not see a press that resizes the window
}

// Connected to the top-level window, so it runs before GTK hands the key to the focused widget.
// Returning FALSE lets the key go on to the page; TRUE keeps it from the page.
gboolean GtkNativeWindow::on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  detail::PageKey key = detail::PageKey::other;
  if (event->keyval == GDK_KEY_F5) {
    key = detail::PageKey::f5;
  } else if (event->keyval == GDK_KEY_F6) {
    key = detail::PageKey::f6;
  } else if (event->keyval == GDK_KEY_r || event->keyval == GDK_KEY_R) {
    key = detail::PageKey::r;
  }
  // Folds these modifiers into one flag. Caps Lock and Num Lock are left out, so they do not
  // change the action; Caps Lock is also a reason why the key can arrive as R without Shift.
  const auto others = GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK;
  const detail::KeyAction action =
      detail::page_key_action(key, (event->state & GDK_CONTROL_MASK) != 0,
                              (event->state & GDK_SHIFT_MASK) != 0, (event->state & others) != 0);
  if (action == detail::KeyAction::none) return FALSE;
  if (action == detail::KeyAction::switch_focus) {
    // Between the page and the program's own bar, while it shows; otherwise the key is the page's.
    if (!self->title_bar_ || !self->title_bar_->shown()) return FALSE;
    if (self->title_bar_->has_focus()) {
      gtk_widget_grab_focus(GTK_WIDGET(self->view_));
      return TRUE;
    }
    return self->title_bar_->take_focus() ? TRUE : FALSE;
  }
  const bool bypass = action == detail::KeyAction::reload_bypassing_cache;
  log::write(bypass ? "shell: reloading the window's page without the cache (a key of the user's)"
                    : "shell: reloading the window's page (a key of the user's)");
  self->navigation_->reload(bypass);
  return TRUE;
}

// Called at each commit, since the answer depends on the document. A page that is not given the
// start colour gets white, so one that sets no background of its own is not drawn on the program's
// colour.
void GtkNativeWindow::paint_background() {
  if (!start_background_) return;  // the engine's own ground throughout
  static const GdkRGBA kWhite{1.0, 1.0, 1.0, 1.0};
  const bool own = detail::page_background(navigation_->rules(), navigation_->committed_url()) ==
                   detail::PageBackground::start_colour;
  webkit_web_view_set_background_color(view_, own ? &*start_background_ : &kWhite);
}

gboolean GtkNativeWindow::on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  auto edge = self->edge_at(event->x, event->y);
  // Away from the border the event goes on to the view, and the page decides on the cursor again.
  if (!edge) return FALSE;
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(gdk_window), cursor_name(*edge));
  gdk_window_set_cursor(gdk_window, cursor);
  // The GDK window holds its own reference. The pointer is null when the cursor theme lacks the
  // name, and the view then shows its parent window's cursor.
  if (cursor != nullptr) g_object_unref(cursor);
  return TRUE;  // keep the resize cursor: the page's own cursor would replace it
}

void GtkNativeWindow::on_crash(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  const gint64 now = g_get_monotonic_time();
  // Zero means no crash so far. The clock counts microseconds and does not jump when the system
  // time is set. Crashes at 100 s and 107 s are 7,000,000 apart, below the limit of 10,000,000, so
  // the second brings up the dialog; at 100 s and 115 s both reload.
  const bool again_soon = self->last_crash_ != 0 && now - self->last_crash_ < 10 * G_USEC_PER_SEC;
  // Stored at each crash, also one that only shows the dialog, so the interval runs from the
  // latest crash and not from the first.
  self->last_crash_ = now;
  log::write(std::string("shell: the page's web process ended (") + termination_reason(reason) + "); " +
             (again_soon ? "the second time within 10 s" : "reloading the page"));
  if (!again_soon) {
    self->navigation_->reload();  // once: a second crash within 10 s is shown instead
    return;
  }
  GtkWidget* dialog = gtk_message_dialog_new(self->window_, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "The page stopped working twice in a row.");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           "Close the window and start the program again.");
  name_dialog(dialog, "The page stopped working");
  // Runs a main loop of its own until the user answers. Other handlers go on working meanwhile,
  // the one for closing the window too, so self must not be used after this call.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

// This and the next two methods only ask the window manager. Success means that the request was
// made; the flags change when on_window_state() hears of the result.
Result<> GtkNativeWindow::minimize() {
  gtk_window_iconify(window_);
  return {};
}

Result<> GtkNativeWindow::maximize() {
  gtk_window_maximize(window_);
  return {};
}

Result<> GtkNativeWindow::unmaximize() {
  gtk_window_unmaximize(window_);
  return {};
}

Result<bool> GtkNativeWindow::is_maximized() {
  return static_cast<bool>(gtk_window_is_maximized(window_));
}

Result<> GtkNativeWindow::start_dragging() {
  GdkDevice* pointer = pointer_device(window_);
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  // A window has no GdkWindow until it is realized, and both the button query and the drag need
  // one.
  if (gdk_window == nullptr) return fail("the window is not realised");
  GdkModifierType mask{};
  gdk_device_get_state(pointer, gdk_window, nullptr, &mask);
  // Only while the primary button is still down: a drag begun after its release makes the window
  // manager swallow the next click (and with it a double click).
  if ((mask & GDK_BUTTON1_MASK) == 0) return fail("the primary button is not pressed");
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // No input event is at hand in this call, so the pointer's present root position and
  // GDK_CURRENT_TIME take the place of the event's own values.
  gtk_window_begin_move_drag(window_, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
  return {};
}

Result<> GtkNativeWindow::set_decorations(bool decorations) {
  // edge_at() reads this flag, so switching the decorations off also turns on the resize border
  // along the view from the next pointer event, provided the window is resizable.
  decorated_ = decorations;
  gtk_window_set_decorated(window_, decorations);
  return {};
}

Result<> GtkNativeWindow::navigate(const weburl::Url& url) {
  navigation_->load(url.href());
  return {};
}

// GTK measures in logical pixels, and the snapshot multiplies by the scale factor: a window of 800
// x 600 at scale 2 is reported as 1600 x 1200.
Result<WindowSnapshot> GtkNativeWindow::snapshot() {
  WindowSnapshot s;
  GtkWidget* widget = GTK_WIDGET(window_);
  s.scale_factor = gtk_widget_get_scale_factor(widget);
  const double scale = s.scale_factor;
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(window_, &x, &y);
  gtk_window_get_size(window_, &width, &height);
  s.inner_x = s.outer_x = static_cast<int>(x * scale);
  s.inner_y = s.outer_y = static_cast<int>(y * scale);
  s.inner_width = s.outer_width = static_cast<unsigned>(width * scale);
  s.inner_height = s.outer_height = static_cast<unsigned>(height * scale);
  // The outer rectangle starts as a copy of the inner one and is replaced by the frame's extents,
  // decorations included, only once the window is realized.
  if (GdkWindow* gdk_window = gtk_widget_get_window(widget)) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk_window, &frame);
    s.outer_x = static_cast<int>(frame.x * scale);
    s.outer_y = static_cast<int>(frame.y * scale);
    s.outer_width = static_cast<unsigned>(frame.width * scale);
    s.outer_height = static_cast<unsigned>(frame.height * scale);
  }
  const char* title = gtk_window_get_title(window_);
  s.title = title != nullptr ? title : "";
  s.maximized = gtk_window_is_maximized(window_);
  s.minimized = minimized_;
  s.fullscreen = fullscreen_;
  s.focused = gtk_window_is_active(window_);
  s.decorated = gtk_window_get_decorated(window_);
  s.resizable = gtk_window_get_resizable(window_);
  s.visible = gtk_widget_get_visible(widget);
  s.enabled = gtk_widget_get_sensitive(widget);
  s.closable = gtk_window_get_deletable(window_);
  gboolean dark = FALSE;
  // Reads the setting that create() may write. It holds for the whole process, so every window
  // reports the same theme.
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  s.theme = dark ? Theme::dark : Theme::light;
  return s;
}

Result<Monitors> GtkNativeWindow::monitors() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  Monitors out;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  // Without a GdkWindow the window is on no monitor yet, and the loop below then leaves
  // out.current as it is.
  GdkMonitor* current =
      gdk_window != nullptr ? gdk_display_get_monitor_at_window(display, gdk_window) : nullptr;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    // Uses each monitor's own scale: a logical size of 1280 x 720 at scale 2 is listed as 2560 x
    // 1440. The model name can be null and becomes an empty string.
    out.all.push_back({model != nullptr ? model : "", area.x * scale, area.y * scale,
                       static_cast<unsigned>(area.width * scale), static_cast<unsigned>(area.height * scale),
                       static_cast<double>(scale)});
    if (monitor == primary) out.primary = out.all.size() - 1;
    if (monitor == current) out.current = out.all.size() - 1;
  }
  // Callers get a primary monitor whenever there is any monitor, the first in the list if GDK
  // names none. With an empty list it stays unset.
  if (!out.primary && !out.all.empty()) out.primary = 0;
  return out;
}

// The root position is scaled by this window's factor, as in snapshot(): (400, 300) at scale 2
// gives (800, 600).
Result<std::pair<double, double>> GtkNativeWindow::cursor_position() {
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer_device(window_), nullptr, &x, &y);
  const double scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  return std::pair{x * scale, y * scale};
}

Result<> GtkNativeWindow::toggle_devtools() {
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
  if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view_))) {
    return fail("developer tools are off for this window");
  }
  // The inspector has a web view of its own only while it is open, which tells the call that
  // closes it from the one that opens it.
  if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
  return {};
}

// Text such as {"a":1} is dumped once more as a string and arrives as "{\"a\":1}", so quotes
// inside it cannot end the literal. The input must be valid UTF-8, as dump() throws on anything
// else.
Result<> GtkNativeWindow::post_message(std::string json) {
  // The message travels as a JSON string literal that the bridge parses: data, not script.
  const std::string script = "window.__SHELL_INTERNALS__ && window.__SHELL_INTERNALS__.receive(" +
                             nlohmann::json(json).dump() + ");";
  // Runs in the page's main script world, as no world is named. There is no callback, so success
  // means only that the script was handed over; in a document without the bridge object the &&
  // makes it do nothing.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  return {};
}

Result<> GtkNativeWindow::set_app_badge(const detail::AppBadge& badge) {
  attention_->set_app_badge(badge);
  return {};
}

}  // namespace shell::platform::gtk
