// Who may raise a script dialog (alert, confirm, prompt, the question before leaving a page) or
// print, and how the program knows who raised it. Pure decisions; the backends show the dialogs.
//
// An engine may not say which document raises a dialog or asks for a permission (WebKitGTK does
// not). The program then learns it from its own script in the window's top document, which tells
// the native side, just before the document's own call reaches the engine, that this call is the
// top document's (an `AskerClaims` entry). A request nobody claimed cannot be attributed and is
// treated as a stranger's: a frame of another origin never borrows the top document's standing.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "core/policy/navigation_policy.hpp"

namespace shell::detail {

enum class DialogKind { alert, confirm, prompt, before_unload, print };

enum class DialogAnswer {
  show,     // the user sees it and answers
  dismiss,  // answered at once as if the user had dismissed it
};

// A dialog of `kind`. `from_top_document`: the program knows the window's top document raised it
// (claimed); `top_document_url`: the top document's address; `ms_since_press`: how long ago the user
// pressed in that document (a press the program saw itself; negative when never). Dialogs only from
// the top document of the window's own origins (the service's and the program's own pages);
// printing only from the service's top document, within kPrintPressWindowMs of a press there.
inline constexpr std::int64_t kPrintPressWindowMs = 5000;
DialogAnswer decide_dialog(const NavigationRules& rules, DialogKind kind, bool from_top_document,
                           std::string_view top_document_url, std::int64_t ms_since_press);

// What a dismissed dialog answers. A confirm and a prompt are refused (false, null); the question
// before leaving a page lets the user leave: a stranger's question must not keep the user on it.
struct DismissedAnswer {
  bool confirmed = false;  // confirm, before_unload
};
DismissedAnswer dismissed_answer(DialogKind kind);

// What a dialog of `kind` is called in the program's log lines ("an alert", "a prompt", ...).
std::string_view dialog_kind_phrase(DialogKind kind);

// The title of a dialog the top document raised: the origin that raised it, so that a dialog is
// never taken for the program's own or another site's.
std::string dialog_title(std::string_view top_document_url);

// A run of dialogs from one document: from the third within kWindowMs, the user is offered to stop
// this page's dialogs; once stopped, every further one is dismissed until another document comes.
class DialogRun {
 public:
  static constexpr int kDialogs = 3;
  static constexpr std::int64_t kWindowMs = 10000;

  // A dialog shown at `now_ms` (monotonic); true when it is to carry the offer to stop them.
  bool shown(std::int64_t now_ms);
  void stop() { stopped_ = true; }
  [[nodiscard]] bool stopped() const { return stopped_; }
  // Another document in the window: a new run.
  void reset();

 private:
  std::deque<std::int64_t> recent_;
  bool stopped_ = false;
};

// What the top document has said it is about to ask for, per kind of request, until the engine's
// request comes (or the call ends without one). Kinds: the dialogs above and media capture.
enum class AskKind { alert, confirm, prompt, before_unload, print, media };
inline constexpr std::size_t kAskKinds = 6;

class AskerClaims {
 public:
  // The top document begins a call of `kind` (its own script, just before the engine hears of it).
  void begin(AskKind kind);
  // That call has returned (a dialog) or settled (media) with no request left to come: an unused
  // claim of the kind goes, so that no later stranger's request could take it.
  void end(AskKind kind);
  // The engine's request of `kind`: true when a claim was open (the top document asks), using it.
  bool take(AskKind kind);
  // Another document in the top frame: nothing it claimed carries over.
  void reset();
  [[nodiscard]] int open(AskKind kind) const { return open_[static_cast<std::size_t>(kind)]; }

 private:
  std::array<int, kAskKinds> open_{};
};

// The kind of claim a dialog of `kind` takes.
AskKind ask_kind(DialogKind kind);
// The top document's message naming a claim ("alert", "media", ...); false when it names none.
bool parse_ask_kind(std::string_view word, AskKind& kind);

}  // namespace shell::detail
