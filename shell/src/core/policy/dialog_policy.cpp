/*
 * Decides whether a dialog is shown and how a dismissed one is answered, and keeps two small
 * records: the times of recent dialogs, and the claims open per kind of request. A claim opened by
 * begin is used up by take or withdrawn by end, so it answers for one request at most.
 */
#include "core/policy/dialog_policy.hpp"

#include "weburl/url.hpp"

namespace shell::detail {

DialogAnswer decide_dialog(const NavigationRules& rules, DialogKind kind, bool from_top_document,
                           std::string_view top_document_url, std::int64_t ms_since_press) {
  if (!from_top_document) return DialogAnswer::dismiss;
  if (kind == DialogKind::print) {
    // A press 5000 ms ago still passes and 5001 does not; the negative value for no press fails
    // the first test.
    const bool pressed = ms_since_press >= 0 && ms_since_press <= kPrintPressWindowMs;
    return pressed && is_home(rules, top_document_url) ? DialogAnswer::show : DialogAnswer::dismiss;
  }
  return is_home_or_local(rules, top_document_url) ? DialogAnswer::show : DialogAnswer::dismiss;
}

DismissedAnswer dismissed_answer(DialogKind kind) {
  return DismissedAnswer{kind == DialogKind::before_unload};
}

std::string_view dialog_kind_phrase(DialogKind kind) {
  switch (kind) {
    case DialogKind::alert:
      return "an alert";
    case DialogKind::confirm:
      return "a confirm dialog";
    case DialogKind::prompt:
      return "a prompt";
    case DialogKind::before_unload:
      return "a question before leaving the page";
    case DialogKind::print:
      return "a print request";
  }
  return "a dialog";
}

std::string dialog_title(std::string_view top_document_url) {
  auto url = weburl::parse(top_document_url);
  if (!url) return "This page";
  std::string origin = url->origin();
  if (origin == "null") {
    // The program's own scheme has an opaque origin; its scheme and host still say whose it is.
    origin = url->protocol() + "//" + url->host();
  }
  return origin;
}

bool DialogRun::shown(std::int64_t now_ms) {
  while (!recent_.empty() && now_ms - recent_.front() >= kWindowMs) recent_.pop_front();
  recent_.push_back(now_ms);
  // Counts the dialog just added. Shown at 0, 4000 and 9000 ms, the third gives true; had it come
  // at 10000, the first would have dropped out and left two. Further dialogs within the window
  // give true as well.
  return static_cast<int>(recent_.size()) >= kDialogs;
}

void DialogRun::reset() {
  recent_.clear();
  stopped_ = false;
}

void AskerClaims::begin(AskKind kind) {
  int& open = open_[static_cast<std::size_t>(kind)];
  if (open < 64) ++open;  // a document that claims without asking gains nothing by it
}

void AskerClaims::end(AskKind kind) {
  int& open = open_[static_cast<std::size_t>(kind)];
  // take may already have used the claim when its call ends. Without this test the count would
  // fall to -1, which take, testing only for 0, would accept as an open claim.
  if (open > 0) --open;
}

bool AskerClaims::take(AskKind kind) {
  int& open = open_[static_cast<std::size_t>(kind)];
  if (open == 0) return false;
  --open;
  return true;
}

void AskerClaims::reset() {
  open_.fill(0);
}

AskKind ask_kind(DialogKind kind) {
  switch (kind) {
    case DialogKind::alert:
      return AskKind::alert;
    case DialogKind::confirm:
      return AskKind::confirm;
    case DialogKind::prompt:
      return AskKind::prompt;
    case DialogKind::before_unload:
      return AskKind::before_unload;
    case DialogKind::print:
      return AskKind::print;
  }
  return AskKind::alert;
}

bool parse_ask_kind(std::string_view word, AskKind& kind) {
  // Needs one entry for each of the kAskKinds kinds: a missing one would leave an empty name that
  // matches an empty word. Words match exactly, case included, and `kind` stays untouched when
  // none does.
  constexpr std::array<std::pair<std::string_view, AskKind>, kAskKinds> kNames{{
      {"alert", AskKind::alert},
      {"confirm", AskKind::confirm},
      {"prompt", AskKind::prompt},
      {"beforeunload", AskKind::before_unload},
      {"print", AskKind::print},
      {"media", AskKind::media},
  }};
  for (const auto& [name, value] : kNames) {
    if (word == name) {
      kind = value;
      return true;
    }
  }
  return false;
}

}  // namespace shell::detail
