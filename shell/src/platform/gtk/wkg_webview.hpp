// The WebKitGTK side of the Linux backend: the web context every web view shares (profile, embedded
// files at the shell's local origin), and making one web view for a window.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/policy/navigation_policy.hpp"
#include "platform/backend.hpp"

namespace shell::platform::gtk {

class WebEnvironment {
 public:
  static Result<std::unique_ptr<WebEnvironment>> create(const Context& context);
  ~WebEnvironment();
  WebEnvironment(const WebEnvironment&) = delete;
  WebEnvironment& operator=(const WebEnvironment&) = delete;

  // The web context for a window's record: the shared persistent one, or an ephemeral one for an
  // incognito window (owned by the caller), or one with the record's own data directory.
  WebKitWebContext* context_for(const WindowConfig& config);
  const Context& app_context() const { return *context_; }

 private:
  WebEnvironment() = default;
  WebKitWebContext* make_context(WebKitWebsiteDataManager* data);
  const Context* context_ = nullptr;
  WebKitWebContext* shared_ = nullptr;
};

// Before the engine is first used (and before other threads run): what the engine is told through
// the process's environment, which it reads as it starts.
void prepare_engine();

// A new web view for a window: the page's user scripts and the record's settings. The page
// transport adds its own script and message handler (wkg_transport.hpp). The scripts run only in
// documents of the window's own origins (`rules`): a foreign top document gets none of them.
WebKitWebView* create_webview(const WindowSpec& spec, WebKitWebContext* web_context,
                              const detail::NavigationRules& rules);

// Spelling dictionaries are loaded on the first key pressed in `view` (once per web context);
// create_webview does this for its views, a popup's view calls it itself.
void load_spelling_on_first_key(WebKitWebView* view);

// A script of the window's view, kept out of its popups: a view made related to another (as a
// popup must be, to keep its opener) runs that view's scripts in this engine, in every world,
// whatever content manager it is given. A popup's document has an opener as it starts; the
// window's own view never has one (no document opened it). A popup never gets the call key either
// (wkg_transport.hpp).
std::string only_in_the_window(std::string_view source);

}  // namespace shell::platform::gtk
