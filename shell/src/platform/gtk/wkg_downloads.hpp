// Downloads of a WebKitGTK web view, handled by the shell so that no file is ever lost: saved into
// the user's download folder (the home folder when there is none) under the name the server or
// page suggests, made safe (core/download_names.hpp); written to a hidden temporary file in the
// same folder and moved to its name only when complete, never over an existing file (the first
// free "name (n).ext" is taken); a failed or cancelled download leaves nothing behind.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace shell::platform::gtk {

class WkgDownloads {
 public:
  WkgDownloads(WebKitWebView* view, WebKitWebContext* context);
  ~WkgDownloads();
  WkgDownloads(const WkgDownloads&) = delete;
  WkgDownloads& operator=(const WkgDownloads&) = delete;

  // The folder downloads go to.
  static std::string folder();

 private:
  static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);

  WebKitWebView* view_;
  WebKitWebContext* context_;
};

}  // namespace shell::platform::gtk
