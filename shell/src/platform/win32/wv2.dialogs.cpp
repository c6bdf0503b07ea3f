// The page's script dialogs on WebView2 (alert, confirm, prompt, the question before leaving), by
// the rule the Linux build has (core/policy/dialog_policy.hpp): only documents of the window's own
// origins raise one, titled "<origin> says"; from the third within 10 s the user may stop the
// page's dialogs until another document comes; any other dialog is answered at once as dismissed,
// with one line in the page-caused log. The runtime's own dialogs are turned off only once it has
// taken our handler (a runtime that refuses it keeps them). The box is the program's own
// (win32_script_dialog.hpp), shown from the message loop through the event's deferral.
//
// Who raises a dialog is judged by the event's Uri: the dialog is the top document's when the Uri
// is of the top document's origin. Whether the runtime gives a frame's dialog the frame's address
// or the top document's is not known here (the event's interfaces come from the public
// documentation, not from the facts we check against); with the top document's, a foreign frame's
// dialog would be shown under the top document's origin.
#include <windows.h>

#include "core/log/page_log.hpp"
#include "core/policy/dialog_policy.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/win32/win32_script_dialog.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/wv2_webview.hpp"
#include "shell/log.hpp"
#include "weburl/url.hpp"

namespace shell::platform::win32 {

using namespace wv2;

namespace {

bool kind_of(ScriptDialogKind raw, detail::DialogKind& kind) {
  switch (raw) {
    case kScriptDialogAlert:
      kind = detail::DialogKind::alert;
      return true;
    case kScriptDialogConfirm:
      kind = detail::DialogKind::confirm;
      return true;
    case kScriptDialogPrompt:
      kind = detail::DialogKind::prompt;
      return true;
    case kScriptDialogBeforeUnload:
      kind = detail::DialogKind::before_unload;
      return true;
    default:
      return false;
  }
}

std::string origin_of(const std::string& url) {
  auto parsed = weburl::parse(url);
  return parsed ? parsed->origin() : std::string();
}

// Answers the dialog as a dismissal does: nothing accepted, but the question before leaving, which
// lets the user leave (core rule).
void answer_dismissed(ICoreWebView2ScriptDialogOpeningEventArgs* args, detail::DialogKind kind) {
  if (detail::dismissed_answer(kind).confirmed) args->Accept();
}

}  // namespace

void WebViewHost::watch_dialogs(ICoreWebView2Settings* settings) {
  std::weak_ptr<bool> alive = alive_;
  auto* handler = ScriptDialogOpening::make(
      [this, alive](ICoreWebView2*, ICoreWebView2ScriptDialogOpeningEventArgs* args) {
        if (!alive.expired()) on_dialog(args);
        return S_OK;
      });
  EventToken token{};
  const bool taken = handler_taken(view_->add_ScriptDialogOpening(handler, &token), "script dialogs");
  handler->Release();
  if (!taken) return;  // the runtime keeps its own dialogs
  if (settings == nullptr || FAILED(settings->put_AreDefaultScriptDialogsEnabled(FALSE)))
    log::write("shell: the web view's own dialogs could not be turned off; it shows its own");
}

void WebViewHost::on_dialog(ICoreWebView2ScriptDialogOpeningEventArgs* args) {
  ScriptDialogKind raw = -1;
  detail::DialogKind kind = detail::DialogKind::alert;
  if (FAILED(args->get_Kind(&raw)) || !kind_of(raw, kind)) return;  // not accepted: dismissed
  CoString uri;
  CoString source;
  args->get_Uri(uri.put());
  const std::string asker = narrow(uri.get());
  const std::string top = view_ && SUCCEEDED(view_->get_Source(source.put())) ? narrow(source.get()) : "";
  const std::string origin = origin_of(asker);
  const bool from_top = !origin.empty() && origin != "null" && origin == origin_of(top);
  if (detail::decide_dialog(rules_, kind, from_top, top, -1) != detail::DialogAnswer::show) {
    answer_dismissed(args, kind);
    detail::page_log("shell: dismissed " + std::string(detail::dialog_kind_phrase(kind)) +
                     " that a frame or a page of another origin raised, under " +
                     detail::escape_for_log(detail::dialog_title(top)));
    return;
  }
  if (dialogs_.stopped()) {
    answer_dismissed(args, kind);
    return;
  }
  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(deferral.put())) || !deferral) {
    answer_dismissed(args, kind);
    return;
  }
  const std::string title = detail::dialog_title(top);
  ScriptDialogText text;
  text.title = widen(title + " says");
  text.from = widen("From " + title);
  text.leaving = kind == detail::DialogKind::before_unload;
  text.cancel = kind != detail::DialogKind::alert;
  text.prompt = kind == detail::DialogKind::prompt;
  if (text.leaving) {
    text.message = L"Leave this page?";
  } else {
    CoString message;
    args->get_Message(message.put());
    text.message = message.get();
  }
  if (text.prompt) {
    CoString initial;
    args->get_DefaultText(initial.put());
    text.text = initial.get();
  }
  text.offer_stop = dialogs_.shown(static_cast<std::int64_t>(GetTickCount64()));
  args->AddRef();
  ComPtr<ICoreWebView2ScriptDialogOpeningEventArgs> held(args);
  const std::uint64_t document = document_serial_;
  std::weak_ptr<bool> alive = alive_;
  // Shown once the engine's event has returned; the page waits for the deferral meanwhile.
  backend_->post([this, alive, held, deferral, kind, text, document] {
    ScriptDialogAnswer answer;
    if (!alive.expired()) answer = show_script_dialog(parent_, text);
    if (answer.choice == ScriptDialogChoice::ok) {
      if (kind == detail::DialogKind::prompt) held->put_ResultText(answer.text.c_str());
      held->Accept();
    } else if (answer.choice == ScriptDialogChoice::stop && !alive.expired() &&
               document == document_serial_) {
      dialogs_.stop();
    }
    // Cancel, Escape, the box's close, the offer taken or the window gone: as dismissed by the user
    // (who stays on the page when asked before leaving).
    deferral->Complete();
  });
}

}  // namespace shell::platform::win32
