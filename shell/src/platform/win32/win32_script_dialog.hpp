// The program's own box for a page's script dialog (alert, confirm, prompt, the question before
// leaving): owned by the frame, so it stays above it and goes with it, but not modal to it: the
// window can still be moved, sized, minimised and closed while the page waits, as on Linux. Not
// for: who may raise one (core/policy/dialog_policy.hpp) or the engine's event (wv2.dialogs.cpp).
#pragma once

#include <windows.h>

#include <string>

namespace shell::platform::win32 {

struct ScriptDialogText {
  std::wstring title;    // "<origin> says"
  std::wstring message;  // the page's text ("Leave this page?" before leaving)
  std::wstring from;     // "From <origin>"
  bool cancel = false;   // a Cancel button (not for an alert)
  bool leaving = false;  // the question before leaving: "Leave", and Cancel the default
  bool prompt = false;   // a text field, holding `text` at first
  std::wstring text;
  bool offer_stop = false;  // "Stop this page's dialogs"
};

enum class ScriptDialogChoice { ok, cancel, stop };

struct ScriptDialogAnswer {
  ScriptDialogChoice choice = ScriptDialogChoice::cancel;
  std::wstring text;  // a prompt's text, on OK
};

// Shows the box and returns once it is answered; closing it, Escape, or the owner going answers
// cancel. Runs the messages meanwhile: call it from the message loop, never inside an engine's event.
ScriptDialogAnswer show_script_dialog(HWND owner, const ScriptDialogText& text);

}  // namespace shell::platform::win32
