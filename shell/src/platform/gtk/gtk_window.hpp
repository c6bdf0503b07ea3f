// One top-level GTK window whose whole client area is one WebKitGTK web view (with the program's
// own strip above it while the page is of another origin).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "platform/gtk/gtk_desktop.hpp"
#include "platform/gtk/gtk_origin_strip.hpp"
#include "platform/gtk/gtk_title_bar.hpp"
#include "platform/gtk/wkg_asker.hpp"
#include "platform/gtk/wkg_attention.hpp"
#include "platform/gtk/wkg_context_menu.hpp"
#include "platform/gtk/wkg_dialogs.hpp"
#include "platform/gtk/wkg_downloads.hpp"
#include "platform/gtk/wkg_file_drop.hpp"
#include "platform/gtk/wkg_fullscreen.hpp"
#include "platform/gtk/wkg_navigation.hpp"
#include "platform/gtk/wkg_permissions.hpp"
#include "platform/gtk/wkg_popups.hpp"
#include "platform/gtk/wkg_transport.hpp"
#include "platform/gtk/wkg_webview.hpp"

namespace shell::platform::gtk {

class GtkNativeWindow final : public NativeWindow {
 public:
  // The constructor is private and only stores two pointers, so a window comes into being here,
  // and a failure comes back in the Result instead of a half-built object.
  static Result<std::unique_ptr<NativeWindow>> create(const WindowSpec& spec, WindowEvents& events,
                                                      WebEnvironment& web, Desktop& desktop, Backend& backend);
  ~GtkNativeWindow() override;

  Result<> minimize() override;
  Result<> maximize() override;
  Result<> unmaximize() override;
  Result<bool> is_maximized() override;
  Result<> start_dragging() override;
  Result<> set_decorations(bool decorations) override;
  Result<> navigate(const weburl::Url& url) override;
  Result<WindowSnapshot> snapshot() override;
  Result<Monitors> monitors() override;
  Result<std::pair<double, double>> cursor_position() override;
  Result<> toggle_devtools() override;
  Result<> post_message(std::string json) override;
  Result<> set_app_badge(const detail::AppBadge& badge) override;

 private:
  GtkNativeWindow(WindowEvents& events, Backend& backend) : events_(&events), backend_(&backend) {}

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
  // F5 and Ctrl+R reload the page before the page sees the key (core/policy/page_keys.hpp).
  static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self);
  // The web view's ground for the document now committed: the start colour for the program's own
  // pages, the engine's white for the others.
  void paint_background();
  static void on_crash(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  // The window edge under a point of the web view, for resizing a window without decorations.
  std::optional<GdkWindowEdge> edge_at(double x, double y) const;

  WindowEvents* events_;
  Backend* backend_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  bool decorated_ = true;
  bool resizable_ = true;
  bool maximized_ = false;
  bool minimized_ = false;
  bool fullscreen_ = false;
  std::optional<GdkRGBA> start_background_;  // the record's (or the program's) colour, if it set one
  GtkWidget* overlay_ = nullptr;  // over the strip and the page: the program's own notices
  std::unique_ptr<GtkOriginStrip> strip_;
  std::unique_ptr<GtkTitleBar> title_bar_;  // none when the program has no bar of its own
  std::unique_ptr<WkgNavigation> navigation_;
  std::unique_ptr<WkgTransport> transport_;
  std::unique_ptr<WkgAsker> asker_;
  std::unique_ptr<WkgPermissions> permissions_;
  std::unique_ptr<WkgDialogs> dialogs_;
  std::unique_ptr<WkgDownloads> downloads_;
  std::unique_ptr<WkgAttention> attention_;
  std::unique_ptr<WkgPopups> popups_;
  std::unique_ptr<WkgContextMenu> context_menu_;
  std::unique_ptr<WkgFullscreen> fullscreen_control_;
  std::unique_ptr<WkgFileDrop> file_drop_;
  gint64 last_crash_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell::platform::gtk
