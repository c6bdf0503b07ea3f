// Downloads of a WebKitGTK web view, handled by the shell so that no file is ever lost: saved into
// the user's download folder (the home folder when there is none) under the name the server or
// page suggests, made safe (core/download_names.hpp); written to a hidden temporary file in the
// same folder and moved to its name only when complete, never over an existing file (the first
// free "name (n).ext" is taken); a failed or cancelled download leaves nothing behind. While
// downloads run, their progress shows on the program's launcher entry; each one that ends is told
// in a desktop notification (finished, with an action that opens the folder, or failed and why).
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <string>

#include "platform/gtk/gtk_launcher_entry.hpp"
#include "platform/gtk/gtk_notifications.hpp"

namespace shell::platform::gtk {

class WkgDownloads {
 public:
  WkgDownloads(WebKitWebView* view, WebKitWebContext* context, DesktopNotifications& notifications,
               LauncherEntry& launcher);
  ~WkgDownloads();
  WkgDownloads(const WkgDownloads&) = delete;
  WkgDownloads& operator=(const WkgDownloads&) = delete;

  // The folder downloads go to.
  static std::string folder();

 private:
  struct Saving {
    std::string folder;
    std::string name;
    std::string temporary;  // empty until the engine has been told where to write
  };

  static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer self);
  static void on_progress(WebKitDownload* download, GParamSpec*, gpointer self);
  static void on_failed(WebKitDownload* download, GError* error, gpointer self);
  static void on_finished(WebKitDownload* download, gpointer self);

  // Moves a complete download to its name and tells the user, or tells why it failed.
  void complete(WebKitDownload* download, Saving& saving);
  void fail(const Saving& saving, const std::string& why);
  // Forgets a download that ended, and updates the progress shown.
  void end(WebKitDownload* download);
  void show_progress();

  WebKitWebView* view_;
  WebKitWebContext* context_;
  DesktopNotifications* notifications_;
  LauncherEntry* launcher_;
  std::map<WebKitDownload*, Saving> running_;  // each holds a reference on its download
};

}  // namespace shell::platform::gtk
