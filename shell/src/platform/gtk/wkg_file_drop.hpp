// Files into the page on WebKitGTK: a file dropped from another program and an image (or files)
// pasted from the clipboard reach the service's top document as files, as a browser gives them (the
// engine alone gives the page a file: address as text, and pastes no image). Only the real input
// starts it: GTK's drop from another program, and the paste key pressed in the web view; no page can
// ask for it. The files are read here (regular files only, each within its limit,
// core/policy/incoming_files.hpp), off the loop thread, and handed to the shell's own script world of
// the top document (wkg_file_drop.js), which gives the page its drop or paste events. What stays out
// is told to the user in a notification. Drags of any kind from another program never reach the
// engine, so a drop on any other page does nothing (no navigation to a file: address). Drags that
// start in the page itself stay the engine's; a paste without an image or files is the engine's.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "core/policy/navigation_policy.hpp"
#include "platform/gtk/gtk_notifications.hpp"

namespace shell::platform::gtk {

class WkgFileDrop {
 public:
  // `committed_url` tells the address of the document committed in the top frame. With `drops`
  // off, drops are left to the engine (pastes still come in).
  WkgFileDrop(WebKitWebView* view, const detail::NavigationRules& rules,
              std::function<std::string()> committed_url, DesktopNotifications& notifications, bool drops);
  ~WkgFileDrop();
  WkgFileDrop(const WkgFileDrop&) = delete;
  WkgFileDrop& operator=(const WkgFileDrop&) = delete;

  struct Incoming;  // one drop or paste on its way to the page

 private:
  bool may_receive() const;
  void read_then_deliver(std::unique_ptr<Incoming> incoming);
  void deliver(Incoming& incoming);
  void replay(GdkEvent* key);

  static gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                                 gpointer self);
  static void on_drag_leave(GtkWidget*, GdkDragContext* context, guint time, gpointer self);
  static gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                               gpointer self);
  static void on_drag_data(GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                           guint info, guint time, gpointer self);
  static gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer self);

  WebKitWebView* view_;
  detail::NavigationRules rules_;
  std::function<std::string()> committed_url_;
  DesktopNotifications* notifications_;
  GdkDragContext* awaited_drop_ = nullptr;  // the drop whose data was asked for
  double drop_x_ = 0;
  double drop_y_ = 0;
  bool replaying_ = false;
  unsigned next_id_ = 1;
  std::shared_ptr<WkgFileDrop*> self_ =
      std::make_shared<WkgFileDrop*>(this);  // for callbacks that outlive it
};

}  // namespace shell::platform::gtk
