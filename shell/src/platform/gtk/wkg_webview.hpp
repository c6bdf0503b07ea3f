// The WebKitGTK side of the Linux backend: the web context every web view shares (profile, embedded
// files at the shell's local origin), and making one web view for a window.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/backend.hpp"

namespace shell::platform::gtk {

// The bridge's transport: the "shell" script message handler with reply.
inline constexpr std::string_view kWebKitTransport = R"js((function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.shell;
  if (!handler) return function () { return Promise.reject('the page bridge is not available'); };
  var post = handler.postMessage.bind(handler);
  return function (message) { return post(message); };
})())js";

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

// A new web view for a window: user scripts, the message handler and the record's settings.
// `on_message` receives (message JSON text, reply object) on the loop thread.
WebKitWebView* create_webview(const WindowSpec& spec, WebKitWebContext* web_context,
                              void (*on_message)(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                                                 gpointer),
                              gpointer user_data);

}  // namespace shell::platform::gtk
