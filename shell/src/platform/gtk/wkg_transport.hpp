// Page calls in and replies out on WebKitGTK. The "shell" script message handler exists only in the
// shell's isolated script world of the top-level frame (wkg_isolated.js), so no page script, of
// any frame, can post to native code; the page-side transport reaches that world over a private
// channel. Calls are queued and handled at idle priority, in slices, so that input and drawing
// stay ahead of a page that floods the bridge. Replies of dropped calls are parked (the page's
// promise stays pending) until the next document commits.
//
// A view related to this one (a popup, which must keep its opener) runs this view's scripts in this
// engine and reaches this handler. So the call key is not in the isolated world's script: it is
// given to this view's documents alone (evaluated in this view's isolated world at each commit). A
// call without it is dropped, whatever its document's origin.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/policy/navigation_policy.hpp"
#include "platform/backend.hpp"

namespace shell::platform::gtk {

// The page side of the transport, for the bridge script (wkg_transport.js).
extern const std::string_view kWebKitTransport;

class WkgTransport {
 public:
  // At most this many calls wait to be handled, and this many replies of dropped calls stay
  // parked per document; beyond either, the oldest is let go (its promise settles as failed).
  static constexpr std::size_t kMaxQueued = 10000;
  static constexpr std::size_t kMaxParked = 10000;

  // Registers the isolated world's script and the message handler on the view's content manager;
  // the view's documents get this run's key as they commit. `committed_url` tells the address of
  // the document committed in the top frame. The script runs only in documents of the window's own
  // origins (`rules`).
  WkgTransport(WebKitWebView* view, std::string_view call_key, WindowEvents& events, Backend& backend,
               std::function<std::string()> committed_url, const detail::NavigationRules& rules);
  ~WkgTransport();
  WkgTransport(const WkgTransport&) = delete;
  WkgTransport& operator=(const WkgTransport&) = delete;

  // A new top-level document has committed: parked replies of the previous one are let go, and
  // the new document's isolated world gets the call key.
  void document_committed();

 private:
  struct QueuedCall {
    std::string text;
    std::string caller_url;
    WebKitScriptMessageReply* reply;
    JSCContext* context;  // the message's script context, where the reply value is made
  };
  static void on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self);
  static gboolean drain_queue(gpointer self);
  void handle(QueuedCall call);
  void park(WebKitScriptMessageReply* reply);

  WebKitWebView* view_;
  WebKitUserContentManager* content_;
  std::string call_key_;  // given to this view's documents only
  WindowEvents* events_;
  Backend* backend_;
  std::function<std::string()> committed_url_;
  std::deque<QueuedCall> queue_;
  guint drain_source_ = 0;
  std::size_t queue_peak_ = 0;
  std::deque<WebKitScriptMessageReply*> parked_;
  std::shared_ptr<std::function<void(WebKitScriptMessageReply*)>> parking_;  // for replies dropped off the loop
};

}  // namespace shell::platform::gtk
