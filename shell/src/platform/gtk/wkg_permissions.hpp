// A page's permission requests on WebKitGTK, judged by the origin of the document that asks through
// the core's rule. The engine does not name the asker: a request is the top document's (of the
// committed document, never of an address still loading) only when that document claimed it
// (wkg_asker.hpp); any other is refused. The user's question about microphone and camera names the
// asking origin and is asked after the engine's signal has returned, once per origin and run.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

#include "platform/backend.hpp"
#include "platform/gtk/wkg_asker.hpp"
#include "platform/gtk/wkg_navigation.hpp"

namespace shell::platform::gtk {

class WkgPermissions {
 public:
  WkgPermissions(WebKitWebView* view, GtkWindow* window, const WkgNavigation& navigation, WkgAsker& asker,
                 Backend& backend);
  ~WkgPermissions();
  WkgPermissions(const WkgPermissions&) = delete;
  WkgPermissions& operator=(const WkgPermissions&) = delete;

 private:
  static gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);
  void ask(WebKitPermissionRequest* request, const std::string& origin);

  WebKitWebView* view_;
  GtkWindow* window_;
  const WkgNavigation* navigation_;
  WkgAsker* asker_;
  Backend* backend_;
  detail::PermissionAnswers media_answers_;  // microphone/camera, per origin, for this run
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell::platform::gtk
