// Who asks, on WebKitGTK: the engine's script dialogs, print requests and permission requests do not
// say which document raised them. The window's top document (of its own origins) claims its own
// calls through the shell's isolated world (wkg_asker_page.js, wkg_asker.js, on the "shellAsks"
// handler, which only that world can post to); each claim covers one request of its kind, in the
// order the engine hears of them. A request with no open claim cannot be attributed to the top
// document: the dialogs and permissions judge it as a stranger's. Claims end with the document.
//
// A view related to the window's (a popup) runs the same scripts and posts to the same handler, and
// the handler's message does not say which view sent it: each claim carries this view's key
// (wkg_view_key.hpp), drawn anew at each commit; a message without the current key is no claim.
#pragma once

#include <webkit2/webkit2.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/policy/dialog_policy.hpp"
#include "core/policy/navigation_policy.hpp"

namespace shell::platform::gtk {

class WkgAsker {
 public:
  // Adds the two scripts and the handler to the content manager of `view` (the window's own); they
  // run only in documents of the window's own origins (`rules`).
  WkgAsker(WebKitWebView* view, const detail::NavigationRules& rules);
  ~WkgAsker();
  WkgAsker(const WkgAsker&) = delete;
  WkgAsker& operator=(const WkgAsker&) = delete;

  // The engine's request of `kind`: true when the top document claimed it (the claim is used).
  bool take(detail::AskKind kind) { return claims_.take(kind); }
  // How long before its claim the user had pressed in the top document (-1 when never), as the
  // last claim of `kind` said.
  [[nodiscard]] std::int64_t ms_since_press(detail::AskKind kind) const {
    return since_press_[static_cast<std::size_t>(kind)];
  }
  // Another document is committed in the top frame: what was claimed goes, and the document's
  // isolated world gets a new key (the previous document's late claims count no more).
  void document_committed();

 private:
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);

  WebKitWebView* view_;
  WebKitUserContentManager* content_;
  std::string key_;  // the current document's, given to this view alone; empty until the first commit
  detail::AskerClaims claims_;
  std::array<std::int64_t, detail::kAskKinds> since_press_{};
};

}  // namespace shell::platform::gtk
