// Page calls in and replies out as web messages. The transport in the page posts each call as one
// string (wv2_transport.js); the text goes to the core unread, and the reply goes back under the
// call's id. The caller's URL is the engine's: the document that posted the message.
#include <windows.h>

#include <nlohmann/json.hpp>

#include "core/log/page_log.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/wv2_webview.hpp"

namespace shell::platform::win32 {

using namespace wv2;

namespace {
// Room for a call's id, command and key around arguments of the largest size allowed.
constexpr std::size_t kEnvelopeChars = 4096;
}  // namespace

void WebViewHost::on_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
  CoString source;
  CoString text;
  args->get_Source(source.put());
  PageCall call;
  // Anything but a string is not a message of our transport: it goes on empty, to be dropped.
  if (SUCCEEDED(args->TryGetWebMessageAsString(text.put())) && text.get() != nullptr) {
    // The size is known here first: a message far above the limit (the page's transport refuses
    // such calls itself, so it did not come through it) is dropped before it is copied or queued.
    // Below that, the core judges the exact size in bytes, after the key.
    if (wcslen(text.get()) > detail::kMaxMessageBytes + kEnvelopeChars) {
      detail::page_log("shell: dropped a page message larger than the limit of a call");
      return;
    }
    call.text = narrow(text.get());
  }
  call.caller_url = narrow(source.get());
  // The shell's own report of the page's header is no page call.
  if (header_report(call.text, call.caller_url)) return;
  const std::optional<std::int64_t> id = detail::read_call_id(call.text);
  std::weak_ptr<bool> alive = alive_;
  Backend* backend = backend_;
  call.reply = [this, alive, backend, id](bool ok, std::string body) {
    if (!id) return;  // nothing to address a reply to
    auto send = [this, alive, id, ok, body = std::move(body)] {
      if (!alive.expired()) reply(*id, ok, body);
    };
    if (backend->on_loop_thread()) {
      send();
    } else {
      backend->post(std::move(send));
    }
  };
  events_->page_call(std::move(call));
}

void WebViewHost::reply(std::int64_t id, bool ok, const std::string& body) {
  if (!view_) return;
  // The body travels as a JSON string: the bridge parses a resolved value, and hands a rejection's
  // text to the page as it is. Nothing of it is run as script.
  nlohmann::json message{{"__shellReply", id}, {"ok", ok}, {"body", body}};
  view_->PostWebMessageAsJson(
      widen(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)).c_str());
}

}  // namespace shell::platform::win32
