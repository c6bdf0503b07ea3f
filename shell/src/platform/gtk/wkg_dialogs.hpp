// A page's script dialogs (alert, confirm, prompt, the question before leaving) and its print
// requests on WebKitGTK, judged by who raised them (core/policy/dialog_policy.hpp, with the claims
// of wkg_asker.hpp): the window's top document of its own origins gets its dialogs, titled with its
// origin; any other's is answered at once as if dismissed, with one limited log line. The dialogs
// are not modal to the window, so the window can still be moved and closed while one is open; from
// the third within 10 s, a dialog offers to stop the page's dialogs until another document comes.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

#include "core/policy/dialog_policy.hpp"
#include "platform/gtk/wkg_asker.hpp"
#include "platform/gtk/wkg_navigation.hpp"

namespace shell::platform::gtk {

class WkgDialogs {
 public:
  WkgDialogs(WebKitWebView* view, GtkWindow* window, const WkgNavigation& navigation, WkgAsker& asker);
  ~WkgDialogs();
  WkgDialogs(const WkgDialogs&) = delete;
  WkgDialogs& operator=(const WkgDialogs&) = delete;

  // Another document is committed in the top frame: a new run of dialogs.
  void document_committed() { run_.reset(); }

 private:
  struct Open;
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static gboolean on_print(WebKitWebView*, WebKitPrintOperation*, gpointer self);
  static void on_response(GtkDialog* widget, gint response, gpointer open);
  void show(WebKitScriptDialog* dialog, detail::DialogKind kind, bool offer_to_stop);
  static void answer_dismissed(WebKitScriptDialog* dialog, detail::DialogKind kind);

  WebKitWebView* view_;
  GtkWindow* window_;
  const WkgNavigation* navigation_;
  WkgAsker* asker_;
  detail::DialogRun run_;
  std::vector<Open*> open_;  // dialogs on screen, answered as dismissed if the window goes first
};

}  // namespace shell::platform::gtk
