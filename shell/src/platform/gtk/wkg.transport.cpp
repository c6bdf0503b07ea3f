#include <malloc.h>

#include <algorithm>

#include "core/policy/origin_strip.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/gtk/wkg_transport.hpp"
#include "platform/gtk/wkg_webview.hpp"

namespace shell::platform::gtk {

extern const std::string_view kIsolatedTransport;  // wkg_isolated.js

namespace {

constexpr const char* kWorld = "shell-bridge";
constexpr const char* kHandler = "shell";

// The reply of one page call. Answering is marshalled to the loop thread; a reply never answered
// (a dropped call) is parked with its transport so that the page's promise stays pending.
//
// The reply value is made in the script context of the call's own message (the engine's shared
// context, kept alive by the reference held here). A context of our own would be a second script
// VM on the loop thread, and values crossing between the two corrupt the engine's string tables: the
// process crashed when the engine later released its context.
struct PendingReply {
  using Parking = std::function<void(WebKitScriptMessageReply*)>;
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c, Backend* b, std::weak_ptr<Parking> p)
      : reply(r), context(c), backend(b), parking(std::move(p)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  WebKitScriptMessageReply* reply;
  JSCContext* context;  // owned; released on the loop thread (its VM must not die elsewhere)
  Backend* backend;
  std::weak_ptr<Parking> parking;
  bool answered = false;

  ~PendingReply() {
    JSCContext* c = context;
    WebKitScriptMessageReply* r = answered ? nullptr : reply;
    auto park = parking;
    auto settle = [c, r, park] {
      g_object_unref(c);
      if (r == nullptr) return;
      if (auto to = park.lock()) {
        (*to)(r);
      } else {
        webkit_script_message_reply_unref(r);
      }
    };
    if (backend->on_loop_thread()) {
      settle();
    } else if (!backend->post(std::move(settle))) {
      // The loop is gone with everything in it.
    }
  }

  static void answer_on_loop(WebKitScriptMessageReply* reply, JSCContext* context, bool ok,
                             const std::string& body) {
    if (ok) {
      JSCValue* value = jsc_value_new_string(context, body.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
    } else {
      webkit_script_message_reply_return_error_message(reply, body.c_str());
    }
    webkit_script_message_reply_unref(reply);
  }
};

}  // namespace

WkgTransport::WkgTransport(WebKitWebView* view, std::string_view call_key, WindowEvents& events,
                           Backend& backend, std::function<std::string()> committed_url,
                           const detail::NavigationRules& rules)
    : view_(view),
      content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view)))),
      call_key_(call_key),
      events_(&events),
      backend_(&backend),
      committed_url_(std::move(committed_url)) {
  parking_ = std::make_shared<std::function<void(WebKitScriptMessageReply*)>>(
      [this](WebKitScriptMessageReply* reply) { park(reply); });
  const std::string source = only_in_the_window(detail::only_in_own_origins(rules, kIsolatedTransport));
  WebKitUserContentManager* content = content_;
  WebKitUserScript* script =
      webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(content, "script-message-with-reply-received::shell",
                   G_CALLBACK(&WkgTransport::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler, kWorld);
}

WkgTransport::~WkgTransport() {
  parking_.reset();
  if (drain_source_ != 0) g_source_remove(drain_source_);
  for (QueuedCall& queued : queue_) {
    webkit_script_message_reply_unref(queued.reply);
    g_object_unref(queued.context);
  }
  for (WebKitScriptMessageReply* reply : parked_) webkit_script_message_reply_unref(reply);
  g_signal_handlers_disconnect_by_data(content_, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content_, kHandler, kWorld);
  g_object_unref(content_);
}

void WkgTransport::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                              gpointer data) {
  auto* self = static_cast<WkgTransport*>(data);
  webkit_script_message_reply_ref(reply);
  std::string text;
  if (jsc_value_is_string(value)) {
    char* chars = jsc_value_to_string(value);
    text = chars;
    g_free(chars);
  }
  if (text.size() > detail::kMaxMessageBytes) {
    // Refused at once: nothing this large is kept or queued.
    webkit_script_message_reply_return_error_message(reply, "the call's arguments are too large");
    webkit_script_message_reply_unref(reply);
    return;
  }
  if (self->queue_.size() >= kMaxQueued) {
    // The oldest waiting call is let go unanswered by us; the engine settles it as failed.
    QueuedCall oldest = std::move(self->queue_.front());
    self->queue_.pop_front();
    webkit_script_message_reply_unref(oldest.reply);
    g_object_unref(oldest.context);
  }
  // The caller is the document committed in the top frame when the message arrived.
  self->queue_.push_back({std::move(text), self->committed_url_(), reply,
                          JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))});
  if (self->drain_source_ == 0) {
    self->drain_source_ = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &WkgTransport::drain_queue, self, nullptr);
  }
}

gboolean WkgTransport::drain_queue(gpointer data) {
  auto* self = static_cast<WkgTransport*>(data);
  const gint64 deadline = g_get_monotonic_time() + 4000;  // 4 ms of calls per turn of the loop
  while (!self->queue_.empty() && g_get_monotonic_time() < deadline) {
    QueuedCall next = std::move(self->queue_.front());
    self->queue_.pop_front();
    self->handle(std::move(next));
  }
  if (!self->queue_.empty()) {
    self->queue_peak_ = std::max(self->queue_peak_, self->queue_.size());
    return G_SOURCE_CONTINUE;
  }
  self->drain_source_ = 0;
  // After a burst, hand the freed heap back to the system instead of keeping it for the next one.
  if (self->queue_peak_ > 1000) malloc_trim(0);
  self->queue_peak_ = 0;
  return G_SOURCE_REMOVE;
}

void WkgTransport::handle(QueuedCall queued) {
  auto pending = std::make_shared<PendingReply>(queued.reply, queued.context, backend_, parking_);
  PageCall call;
  call.text = std::move(queued.text);
  call.caller_url = std::move(queued.caller_url);
  Backend* backend = backend_;
  call.reply = [pending, backend](bool ok, std::string body) {
    pending->answered = true;
    WebKitScriptMessageReply* r = pending->reply;
    if (backend->on_loop_thread()) {
      PendingReply::answer_on_loop(r, pending->context, ok, body);
    } else if (!backend->post([pending, r, ok, body = std::move(body)] {
                 PendingReply::answer_on_loop(r, pending->context, ok, body);
               })) {
      // The loop is gone; so is the page.
    }
  };
  events_->page_call(std::move(call));
}

void WkgTransport::park(WebKitScriptMessageReply* reply) {
  if (parked_.size() >= kMaxParked) {
    webkit_script_message_reply_unref(parked_.front());
    parked_.pop_front();
  }
  parked_.push_back(reply);
}

void WkgTransport::document_committed() {
  for (WebKitScriptMessageReply* reply : parked_) webkit_script_message_reply_unref(reply);
  parked_.clear();
  // The call key, to this view's isolated world alone (hex digits only: safe inside the quotes);
  // the transport there waits for it before it sends (or finds it, when this comes first).
  const std::string code =
      "(function (k) { if (typeof window.__shellSetKey === 'function') window.__shellSetKey(k); "
      "else window.__shellCallKey = k; })('" +
      call_key_ + "');";
  webkit_web_view_evaluate_javascript(view_, code.c_str(), -1, kWorld, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace shell::platform::gtk
