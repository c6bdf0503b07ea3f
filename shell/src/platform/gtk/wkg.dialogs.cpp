/*
 * Shows a page's script dialogs as windows of the program and decides whether a print request may
 * go on. Each request first takes the claim that WkgAsker holds for its kind, then is judged by
 * the committed address, by whether a load is under way and by whether the user has stopped the
 * page's dialogs. A refused dialog is answered at once as if dismissed. An allowed one gets an
 * Open record, which lives in open_ until on_response() or the destructor answers the page and
 * frees it.
 */
#include "platform/gtk/wkg_dialogs.hpp"

#include <algorithm>
#include <string>

#include "core/log/page_log.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/gtk/gtk_dialog_name.hpp"

namespace shell::platform::gtk {
namespace {

// GTK's predefined responses are negative, so a positive number cannot be mistaken for one of
// them.
constexpr int kStopResponse = 1;

detail::DialogKind kind_of(WebKitScriptDialog* dialog) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      return detail::DialogKind::alert;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      return detail::DialogKind::confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      return detail::DialogKind::prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      return detail::DialogKind::before_unload;
  }
  // Reached only with a value outside the four above. An alert is the kind that needs no answer.
  return detail::DialogKind::alert;
}

}  // namespace

// One record for each dialog on screen, also the data of its "response" handler. Whoever answers
// the dialog takes the record out of use, drops the reference, destroys the widget and deletes the
// record.
struct WkgDialogs::Open {
  WkgDialogs* owner;
  WebKitScriptDialog* dialog;  // a reference of ours until answered
  detail::DialogKind kind;
  GtkWidget* widget;
  GtkWidget* entry;  // a prompt's text field, else null
};

WkgDialogs::WkgDialogs(WebKitWebView* view, GtkWindow* window, const WkgNavigation& navigation,
                       WkgAsker& asker)
    : view_(view), window_(window), navigation_(&navigation), asker_(&asker) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(&WkgDialogs::on_script_dialog), this);
  g_signal_connect(view, "print", G_CALLBACK(&WkgDialogs::on_print), this);
}

WkgDialogs::~WkgDialogs() {
  // No new dialog may arrive while the open ones are being answered.
  g_signal_handlers_disconnect_by_data(view_, this);
  for (Open* open : open_) {
    // The answer has to be set before the close, because closing is what hands it to the page and
    // lets its script go on.
    answer_dismissed(open->dialog, open->kind);
    webkit_script_dialog_close(open->dialog);
    webkit_script_dialog_unref(open->dialog);
    g_signal_handlers_disconnect_by_data(open->widget, open);
    gtk_widget_destroy(open->widget);
    delete open;
  }
}

void WkgDialogs::answer_dismissed(WebKitScriptDialog* dialog, detail::DialogKind kind) {
  // An alert has nothing to answer; a prompt left without text answers null.
  if (kind == detail::DialogKind::confirm || kind == detail::DialogKind::before_unload) {
    webkit_script_dialog_confirm_set_confirmed(dialog, detail::dismissed_answer(kind).confirmed);
  }
}

gboolean WkgDialogs::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* self = static_cast<WkgDialogs*>(data);
  const detail::DialogKind kind = kind_of(dialog);
  // Taken ahead of the other checks, so the claim is asked for even when the dialog is then
  // refused for another reason.
  const bool from_top = self->asker_->take(detail::ask_kind(kind));
  const std::string& top = self->navigation_->committed_url();
  const bool allowed = !self->navigation_->loading() &&
                       detail::decide_dialog(self->navigation_->rules(), kind, from_top, top, -1) ==
                           detail::DialogAnswer::show;
  // Dialogs stopped by the user are dismissed quietly. Only those refused by the rules or during a
  // load reach the log.
  if (!allowed || self->run_.stopped()) {
    answer_dismissed(dialog, kind);
    if (!allowed) {
      detail::page_log("shell: dismissed " + std::string(detail::dialog_kind_phrase(kind)) +
                       " that a frame or a page of another origin raised, under " +
                       detail::escape_for_log(detail::dialog_title(top)));
    }
    return TRUE;  // answered now, as the user would by dismissing it
  }
  self->show(dialog, kind, self->run_.shown(g_get_monotonic_time() / 1000));
  return TRUE;
}

void WkgDialogs::show(WebKitScriptDialog* dialog, detail::DialogKind kind, bool offer_to_stop) {
  const std::string title = detail::dialog_title(navigation_->committed_url());
  const char* message = webkit_script_dialog_get_message(dialog);
  const bool leaving = kind == detail::DialogKind::before_unload;
  // The page's message is passed as an argument to "%s", so percent signs in it are not read as a
  // format. For leaving a page the program puts its own question and the page's message is not
  // shown.
  GtkWidget* widget = gtk_message_dialog_new(
      window_, GTK_DIALOG_DESTROY_WITH_PARENT, leaving ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
      GTK_BUTTONS_NONE, "%s", leaving ? "Leave this page?" : (message != nullptr ? message : ""));
  name_dialog(widget, (title + " says").c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(widget), "From %s", title.c_str());
  // Not modal: the window stays usable (moved, minimised, closed) while the page waits.
  gtk_window_set_modal(GTK_WINDOW(widget), FALSE);
  GtkWidget* entry = nullptr;
  if (kind == detail::DialogKind::prompt) {
    entry = gtk_entry_new();
    const char* initial = webkit_script_dialog_prompt_get_default_text(dialog);
    gtk_entry_set_text(GTK_ENTRY(entry), initial != nullptr ? initial : "");
    // Enter in the field then gives the default response, which is OK for a prompt.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(widget))), entry, FALSE,
                     FALSE, 0);
  }
  if (offer_to_stop) {
    gtk_dialog_add_button(GTK_DIALOG(widget), "_Stop this page's dialogs", kStopResponse);
  }
  if (kind != detail::DialogKind::alert)
    gtk_dialog_add_button(GTK_DIALOG(widget), "_Cancel", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(widget), leaving ? "_Leave" : "_OK", GTK_RESPONSE_OK);
  // When leaving is at stake, Enter means staying on the page.
  gtk_dialog_set_default_response(GTK_DIALOG(widget), leaving ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK);
  // The reference lets the answer wait: the signal handler returns while the dialog is still open,
  // and the page gets its reply when on_response() closes it.
  auto* open = new Open{this, webkit_script_dialog_ref(dialog), kind, widget, entry};
  open_.push_back(open);
  g_signal_connect(widget, "response", G_CALLBACK(&WkgDialogs::on_response), open);
  gtk_widget_show_all(widget);
}

void WkgDialogs::on_response(GtkDialog*, gint response, gpointer data) {
  auto* open = static_cast<Open*>(data);
  WkgDialogs* self = open->owner;
  // The record leaves the list first, so the destructor cannot find one that is freed below.
  std::erase(self->open_, open);
  if (response == GTK_RESPONSE_OK) {
    if (open->kind == detail::DialogKind::confirm || open->kind == detail::DialogKind::before_unload) {
      webkit_script_dialog_confirm_set_confirmed(open->dialog, TRUE);
    } else if (open->kind == detail::DialogKind::prompt) {
      // The text must be read while the entry still exists, so before the widget is destroyed.
      webkit_script_dialog_prompt_set_text(open->dialog, gtk_entry_get_text(GTK_ENTRY(open->entry)));
    }
  } else {
    // Cancel, Escape, the dialog's own close, or the offer taken: as if dismissed.
    if (open->kind == detail::DialogKind::confirm || open->kind == detail::DialogKind::before_unload) {
      webkit_script_dialog_confirm_set_confirmed(open->dialog, FALSE);
    }
    // Later dialogs and print requests see this through run_.stopped().
    if (response == kStopResponse) self->run_.stop();
  }
  webkit_script_dialog_close(open->dialog);
  webkit_script_dialog_unref(open->dialog);
  g_signal_handlers_disconnect_by_data(open->widget, open);
  gtk_widget_destroy(open->widget);
  delete open;
}

// Unlike the script dialogs, printing is also judged by the time since the last press, which the
// page's claim brought along. FALSE leaves the request to the engine, and TRUE ends it here.
gboolean WkgDialogs::on_print(WebKitWebView*, WebKitPrintOperation*, gpointer data) {
  auto* self = static_cast<WkgDialogs*>(data);
  const bool from_top = self->asker_->take(detail::AskKind::print);
  const std::string& top = self->navigation_->committed_url();
  if (!self->navigation_->loading() && !self->run_.stopped() &&
      detail::decide_dialog(self->navigation_->rules(), detail::DialogKind::print, from_top, top,
                            self->asker_->ms_since_press(detail::AskKind::print)) ==
          detail::DialogAnswer::show) {
    return FALSE;  // the engine's own print dialog
  }
  detail::page_log("shell: refused a print request that did not follow a press in the window's page, under " +
                   detail::escape_for_log(detail::dialog_title(top)));
  return TRUE;
}

}  // namespace shell::platform::gtk
