/*
 * Takes a window's downloads from their start to the saved file. The policy and load handlers only
 * gather evidence: which addresses a gesture asked for and which document is committed.
 * on_started() refuses a download or enters it in running_, perhaps held until the user answers a
 * question. The engine writes to a hidden partial file, which complete() moves to its final name.
 * end() takes an entry out of running_, so a reference to a Saving must not be used after a call
 * that can lead there, such as a cancel. The ticker, the notifications and the launcher's progress
 * all follow running_.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include <libsoup/soup.h>

#include "core/log/page_log.hpp"
#include "core/policy/download_names.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/gtk/gtk_activation.hpp"
#include "platform/gtk/gtk_dialog_name.hpp"
#include "platform/gtk/wkg_downloads.hpp"
#include "shell/log.hpp"

namespace shell::platform::gtk {
namespace {

// The highest number that complete() tries when it looks for a free file name.
constexpr int kMaxNumbered = 9999;
// Bounds the list of remembered navigations. One that has dropped out counts as made without a
// gesture.
constexpr std::size_t kAskedKept = 32;
// How often a running download's free space is measured, in bytes received.
constexpr guint64 kSpaceCheckBytes = 256 * 1024;
// A download shows its own notification once it has run this long.
constexpr gint64 kProgressAfterUs = 1'000'000;
// Saved files within this time of the last one are told in the same notification.
constexpr gint64 kBurstUs = 10'000'000;
constexpr std::size_t kNamesTold = 3;

std::int64_t now_ms() {
  return g_get_monotonic_time() / 1000;
}

// Two values of eight hex digits make 16 characters, and the 17th place holds the terminating
// zero.
std::string random_hex() {
  std::random_device source;
  char text[17];
  std::snprintf(text, sizeof text, "%08x%08x", source(), source());
  return text;
}

// Moves `from` to `to` unless `to` exists; false with errno set otherwise.
bool move_without_replacing(const std::string& from, const std::string& to) {
  // The kernel checks and moves in one step, so a file that another program creates at the last
  // moment is not overwritten.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors mean that the call or its flag is not supported here. Others, EEXIST among
  // them, go back to the caller in errno.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that kind of rename: a hard link fails just the same when `to` exists.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  // The file has both names until this runs. The move counts as done even if the old name cannot
  // be removed.
  unlink(from.c_str());
  return true;
}

void open_folder(const std::string& folder) {
  gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
  if (uri == nullptr) return;
  std::string error;
  if (!launch_default_for_uri(uri, error)) log::write("shell: cannot open the download folder: " + error);
  g_free(uri);
}

// Whole kilobytes are cut off, not rounded: 1,536 bytes read "1 kB" and 1,023 read "0 kB". From
// 1,048,576 bytes on there is one decimal, so 1,572,864 read "1.5 MB".
std::string size_text(guint64 bytes) {
  char text[32];
  if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%llu kB", static_cast<unsigned long long>(bytes / 1024));
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return text;
}

// Zero stands for a length that is not known, either because no response has come yet or because
// the server named none. Callers must test for it before they divide or compare.
guint64 announced_length(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  return response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
}

// Data of the question's "response" handler, which owns it. `self` may be used only while `alive`
// has not expired.
struct Question {
  std::weak_ptr<bool> alive;
  void* self;
  std::string document;
};

// The question's names for a log line: each origin escaped and cut on its own.
std::string names_for_log(const std::set<std::string>& origins) {
  std::set<std::string> escaped;
  for (const std::string& origin : origins)
    escaped.insert(origin.empty() ? "" : detail::escape_for_log(origin));
  return detail::burst_question_names(escaped);
}

// Set on a download that the user asked for through the program's own menu.
constexpr const char* kUsersOwn = "shell-users-own";

}  // namespace

WkgDownloads::WkgDownloads(WebKitWebView* view, WebKitWebContext* context,
                           DesktopNotifications& notifications, LauncherEntry& launcher,
                           detail::NavigationRules rules)
    : view_(view),
      context_(context),
      notifications_(&notifications),
      launcher_(&launcher),
      rules_(std::move(rules)) {
  // Only watches: returns FALSE, so the navigation rules still decide.
  g_signal_connect(view, "decide-policy", G_CALLBACK(&WkgDownloads::on_decide_policy), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(&WkgDownloads::on_load_changed), this);
  // This signal comes from the context and not from the view, so on_started() must sort out
  // downloads that belong to another window.
  g_signal_connect(context, "download-started", G_CALLBACK(&WkgDownloads::on_started), this);
}

WkgDownloads::~WkgDownloads() {
  *alive_ = false;
  g_signal_handlers_disconnect_by_data(context_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  // Both timers carry a raw pointer to this object and must not fire after it is gone.
  if (ticker_ != 0) g_source_remove(ticker_);
  for (auto& [document, dialog] : questions_) gtk_widget_destroy(dialog);
  if (refused_flush_ != 0) g_source_remove(refused_flush_);
  // The window goes: its downloads stop, and what they had written goes with them.
  for (auto& [download, saving] : running_) {
    // Disconnected before the cancel: otherwise on_failed() would run and erase the entry that
    // this loop stands on. For the same reason the partial file and the notification are cleared
    // away here by hand.
    g_signal_handlers_disconnect_by_data(download, this);
    webkit_download_cancel(download);
    if (!saving.temporary.empty()) unlink(saving.temporary.c_str());
    if (saving.progress != 0) notifications_->close(saving.progress);
    g_object_unref(download);
  }
  // The loop leaves the entries in running_, so this still tells whether there was any progress to
  // take back.
  if (!running_.empty()) launcher_->set_progress(std::nullopt);
}

// Falls back to the home directory when no download directory is set or the one that is set does
// not exist.
std::string WkgDownloads::folder() {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (downloads != nullptr && g_file_test(downloads, G_FILE_TEST_IS_DIR)) return downloads;
  return g_get_home_dir();
}

gboolean WkgDownloads::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer data) {
  // Whether a user's gesture started a navigation is known only here; a download the navigation
  // turns into is told apart by its address (a redirect is asked about again, with the gesture).
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* self = static_cast<WkgDownloads*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  self->asked_.push_back(
      {uri != nullptr ? uri : "", webkit_navigation_action_is_user_gesture(action) != FALSE});
  // The oldest goes first. take_gesture() searches from the newest end, so a recent question is
  // the last to be lost.
  if (self->asked_.size() > kAskedKept) self->asked_.pop_front();
  return FALSE;
}

void WkgDownloads::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  // Until the commit the old document is still the one that can start downloads.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<WkgDownloads*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  self->committed_ = uri != nullptr ? uri : "";
  // Sets two documents apart even when they have the same address, as after a reload. on_started()
  // passes it on when it sorts downloads into bursts.
  ++self->document_serial_;
}

// The newest question about the address decides, and an address that was never asked about counts
// as no gesture.
bool WkgDownloads::take_gesture(const std::string& url) {
  for (auto it = asked_.rbegin(); it != asked_.rend(); ++it) {
    if (it->url != url) continue;
    const bool gesture = it->user_gesture;
    // A reverse iterator's base() lies one element further on, hence the step. With a, b, c in the
    // list and `it` at b, it.base() is c and std::next(it).base() is b.
    asked_.erase(std::next(it).base());  // each question stands for one download at most
    return gesture;
  }
  return false;
}

void WkgDownloads::save_for_user(const std::string& url) {
  // The engine may tell of the download before it hands it back, or after: both are marked.
  users_own_ = url;
  // If "download-started" comes during this call, on_started() knows the download by users_own_.
  // If it comes later, the mark set below does that job.
  WebKitDownload* download = webkit_web_view_download_uri(view_, url.c_str());
  users_own_.clear();
  if (download == nullptr) return;
  g_object_set_data(G_OBJECT(download), kUsersOwn, GINT_TO_POINTER(1));
  // Drops the reference that the call returned. on_started() takes one of its own for running_.
  g_object_unref(download);
}

// `why` goes to the log and `told` to the user. The download is not in running_ at this point and
// has none of our handlers, so the cancel causes no second message.
void WkgDownloads::refuse(WebKitDownload* download, const std::string& url, const char* why,
                          const std::string& told) {
  detail::page_log("shell: cancelled a download of `" + detail::escape_for_log(url) + "`: " + why);
  webkit_download_cancel(download);
  tell_refused(told);
}

void WkgDownloads::tell_refused(const std::string& why) {
  // One notification for what is refused in a row, updated at most once a second, so that a page
  // that tries many times is told once, with the count.
  const gint64 now = g_get_monotonic_time();
  // The count starts anew when nothing has been told yet or when ten seconds have passed since the
  // last refusal, not since the first.
  if (refused_notice_ == 0 || now - refused_last_us_ >= kBurstUs) refused_count_ = 0;
  refused_last_us_ = now;
  ++refused_count_;
  refused_why_ = why;
  // A timer is already waiting and will show the new count. With five refusals in half a second
  // the first is shown at once, the other four are only counted, and the timer then shows "5
  // downloads refused".
  if (refused_flush_ != 0) return;
  show_refused();
  refused_flush_ = g_timeout_add(
      1000,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<WkgDownloads*>(data);
        // Cleared before the source ends, so the destructor does not remove a source that no
        // longer exists and the next refusal can start a new timer.
        self->refused_flush_ = 0;
        if (self->refused_shown_ != self->refused_count_) self->show_refused();
        return G_SOURCE_REMOVE;
      },
      this);
}

// Passing the former key replaces that notification instead of adding another. refused_shown_
// keeps the count last told, so the timer can see whether there is news.
void WkgDownloads::show_refused() {
  refused_shown_ = refused_count_;
  const std::string summary = refused_count_ == 1 ? std::string("Download refused")
                                                  : std::to_string(refused_count_) + " downloads refused";
  refused_notice_ = notifications_->show(summary, refused_why_ + " Nothing was saved.", "transfer.error", {},
                                         refused_notice_);
}

void WkgDownloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<WkgDownloads*>(data);
  WebKitWebView* owner = webkit_download_get_web_view(download);
  if (owner == nullptr) {
    // Of no window's page (webkit_web_context_download_uri, or a view already gone): nothing of
    // ours asked for it, so it is not left to the engine. Each window hears of it; the first says so.
    if (g_object_get_data(G_OBJECT(download), "shell-refused") != nullptr) return;
    g_object_set_data(G_OBJECT(download), "shell-refused", GINT_TO_POINTER(1));
    const char* raw = webkit_uri_request_get_uri(webkit_download_get_request(download));
    self->refuse(download, raw != nullptr ? raw : "", "no window's page started it",
                 "A download that no page of the program started was stopped.");
    return;
  }
  // The handler of the window that owns it will deal with it.
  if (owner != self->view_) return;
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* raw = webkit_uri_request_get_uri(request);
  const std::string url = raw != nullptr ? raw : "";
  // What the user chose in the program's own menu is the user's: no rule of the page's applies.
  const bool users_own = g_object_get_data(G_OBJECT(download), kUsersOwn) != nullptr ||
                         (!self->users_own_.empty() && url == self->users_own_);
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* referer = headers != nullptr ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  // Taken for the user's own downloads as well, so that a matching question does not stay behind
  // and vouch for a later download from the same address.
  const bool gesture = self->take_gesture(url);
  const std::string initiator = detail::download_initiator(url, referer != nullptr ? referer : "");
  const std::string who =
      initiator.empty() ? std::string("A document that does not say its origin") : initiator;
  // The evidence is the initiator worked out from the address and the Referer, the committed
  // document, and the gesture.
  if (!users_own && !detail::may_download(self->rules_, {initiator, self->committed_, gesture})) {
    self->refuse(download, url, "neither the window's page nor a user's gesture started it",
                 who + " tried to save a file without a click or key press of yours.");
    return;
  }
  const detail::BurstDocument group =
      detail::burst_document(self->rules_, self->document_serial_, initiator, self->committed_);
  const std::string& document = group.key;
  // A download the user chose is not noted in bursts_, so it neither counts toward the page's
  // several files nor raises the question.
  const detail::BurstVerdict verdict =
      users_own ? detail::BurstVerdict::save : self->bursts_.note(document, group.origin, now_ms());
  if (verdict == detail::BurstVerdict::cancel) {
    self->refuse(download, url, "the user did not let it save several files",
                 "You did not let " + who + " save several files.");
    return;
  }
  // The question is already on screen, and this download may add an origin that it has to name.
  if (verdict == detail::BurstVerdict::wait) self->update_question(document);
  // The engine then fails the download rather than replace a file that already exists at the
  // destination.
  webkit_download_set_allow_overwrite(download, FALSE);
  Saving saving;
  saving.id = self->next_id_++;
  saving.document = document;
  // A held download goes on receiving data in the meantime. What waits for the answer is only the
  // move to its final name.
  saving.held = verdict == detail::BurstVerdict::ask || verdict == detail::BurstVerdict::wait;
  saving.started_us = g_get_monotonic_time();
  // The entry owns this reference, which end() or the destructor gives back. It is made before the
  // handlers are connected because they look the download up in running_.
  self->running_.emplace(WEBKIT_DOWNLOAD(g_object_ref(download)), std::move(saving));
  g_signal_connect(download, "decide-destination", G_CALLBACK(&WkgDownloads::on_decide_destination), self);
  g_signal_connect(download, "received-data", G_CALLBACK(&WkgDownloads::on_received), self);
  g_signal_connect(download, "notify::estimated-progress", G_CALLBACK(&WkgDownloads::on_progress), self);
  g_signal_connect(download, "failed", G_CALLBACK(&WkgDownloads::on_failed), self);
  g_signal_connect(download, "finished", G_CALLBACK(&WkgDownloads::on_finished), self);
  // One ticker serves all downloads of the window. end() stops it when the last one is gone.
  if (self->ticker_ == 0) {
    self->ticker_ = g_timeout_add_seconds(
        1,
        [](gpointer data) -> gboolean {
          static_cast<WkgDownloads*>(data)->tick();
          return G_SOURCE_CONTINUE;
        },
        self);
  }
  self->show_progress();
  // Asked last, when the download is already in running_, where answered() looks for the held
  // ones.
  if (verdict == detail::BurstVerdict::ask) self->ask(document);
}

void WkgDownloads::question_text(GtkWidget* dialog, const std::string& document) {
  // Named by the origins that started the downloads, as far as the engine tells them for certain.
  const std::set<std::string> origins = bursts_.origins(document);
  const std::string who = detail::burst_question_names(origins);
  const bool one = origins.size() <= 1;
  std::string asked = "Allow " + who + " to save several files?";
  // "Allow " has six characters, so index 6 is the first letter of the name. A name such as "A
  // page" then reads "Allow a page to save several files?".
  if (!asked.empty() && who.front() == 'A') asked[6] = 'a';
  g_object_set(dialog, "text", asked.c_str(), nullptr);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s %s saving several files to %s.",
                                           who.c_str(), one ? "is" : "are", folder().c_str());
  // Keeps what the dialog now names, so that update_question() can tell whether anything has
  // changed.
  named_[document] = origins;
}

void WkgDownloads::update_question(const std::string& document) {
  auto found = questions_.find(document);
  // Leaves the dialog alone when it is closed or already names the same origins, which also keeps
  // repeated downloads from filling the log.
  if (found == questions_.end() || named_[document] == bursts_.origins(document)) return;
  question_text(found->second, document);
  log::write("shell: the question about several files now names " + names_for_log(bursts_.origins(document)));
}

void WkgDownloads::ask(const std::string& document) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  // Created with an empty text, which question_text() then fills in, so that the first wording and
  // later updates are made in one place.
  GtkWidget* dialog =
      gtk_message_dialog_new(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                             static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", "");
  question_text(dialog, document);
  log::write("shell: asked whether " + names_for_log(bursts_.origins(document)) + " may save several files");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Don't Allow", GTK_RESPONSE_NO, "_Allow", GTK_RESPONSE_YES,
                         nullptr);
  // Enter refuses, so a key press meant for the page does not grant anything.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
  name_dialog(dialog, "Save several files?");
  // The handler gets a Question of its own, deleted with the closure. Nothing blocks here: the
  // answer arrives later through answered(), by which time the window's object may be gone.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer data) {
        auto* question = static_cast<Question*>(data);
        if (question->alive.expired()) return;
        // Any answer but a yes (closing the dialog, Escape) is a no.
        static_cast<WkgDownloads*>(question->self)
            ->answered(question->document, response == GTK_RESPONSE_YES);
      }),
      new Question{alive_, this, document},
      [](gpointer data, GClosure*) { delete static_cast<Question*>(data); }, G_CONNECT_DEFAULT);
  questions_[document] = dialog;
  gtk_widget_show(dialog);
}

// Settles one document's question. The answer is recorded first, the dialog goes next, and then
// each held download of that document is saved, let run on, or thrown away.
void WkgDownloads::answered(const std::string& document, bool allowed) {
  bursts_.answer(document, allowed);
  named_.erase(document);
  if (auto found = questions_.find(document); found != questions_.end()) {
    GtkWidget* dialog = found->second;
    questions_.erase(found);
    gtk_widget_destroy(dialog);
  }
  // Gathered first, because the calls below can erase entries from running_ while a loop over it
  // would still be going.
  std::vector<WebKitDownload*> held;
  for (auto& [download, saving] : running_) {
    if (saving.document == document && saving.held) held.push_back(download);
  }
  for (WebKitDownload* download : held) {
    // Looked up again for each one, since handling an earlier download may have ended this one
    // too.
    auto found = running_.find(download);
    if (found == running_.end()) continue;
    Saving& saving = found->second;
    // An allowed download that is still running needs no more than this: on_finished() will now
    // save it in the usual way.
    saving.held = false;
    if (allowed) {
      if (saving.complete) {
        complete(download, saving);
        end(download);
      }
    } else if (saving.complete) {
      // The engine has finished with this one, so there is nothing left to cancel and the file has
      // to be removed here.
      unlink(saving.temporary.c_str());
      end(download);
    } else {
      webkit_download_cancel(download);  // its "failed" removes what it wrote
    }
  }
}

gboolean WkgDownloads::on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* self = static_cast<WkgDownloads*>(data);
  auto found = self->running_.find(download);
  if (found == self->running_.end()) return FALSE;
  Saving& saving = found->second;
  saving.folder = folder();
  saving.name = detail::safe_file_name(suggested != nullptr ? suggested : "");
  // The leading dot hides the file and the random part keeps two downloads of one name apart. It
  // lies in the target folder so that the final move stays within one file system. For report.pdf
  // this gives .report.pdf., 16 hex digits and .part.
  const std::string temporary = saving.folder + "/." + saving.name + "." + random_hex() + ".part";
  gchar* uri = g_filename_to_uri(temporary.c_str(), nullptr, nullptr);
  if (uri == nullptr) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // Set only once there is an address to write to. An empty value tells the clean-up elsewhere
  // that there is no file to remove.
  saving.temporary = temporary;
  webkit_download_set_destination(download, uri);
  g_free(uri);
  // This may cancel the download and end its entry, so `saving` must not be touched afterwards.
  self->check_space(download, saving);  // what the server announced must fit too
  return TRUE;
}

void WkgDownloads::on_received(WebKitDownload* download, guint64, gpointer data) {
  auto* self = static_cast<WkgDownloads*>(data);
  auto found = self->running_.find(download);
  if (found == self->running_.end()) return;
  Saving& saving = found->second;
  const guint64 received = webkit_download_get_received_data_length(download);
  // Keeps the disk from being measured for every packet. After a check at 300,000 bytes the next
  // comes at 562,144 or later.
  if (received - saving.checked_bytes < kSpaceCheckBytes) return;
  saving.checked_bytes = received;
  self->check_space(download, saving);
}

// False means that the download has been stopped and `saving` may be gone. A disk that cannot be
// measured counts as having room, so the download goes on.
bool WkgDownloads::check_space(WebKitDownload* download, Saving& saving) {
  struct statvfs disk {};
  if (saving.folder.empty() || statvfs(saving.folder.c_str(), &disk) != 0) return true;
  // f_bavail counts the blocks open to ordinary users, without those reserved for root, in units
  // of f_frsize.
  const guint64 free_bytes = static_cast<guint64>(disk.f_bavail) * disk.f_frsize;
  const guint64 announced = announced_length(download);
  const guint64 received = webkit_download_get_received_data_length(download);
  const gint64 elapsed_us = g_get_monotonic_time() - saving.started_us;
  // Bytes per second since the start: 5,000,000 bytes in 2,000,000 microseconds give 2,500,000.
  const guint64 rate =
      elapsed_us > 0
          ? static_cast<guint64>(static_cast<double>(received) * 1e6 / static_cast<double>(elapsed_us))
          : 0;
  // The comparison guards the unsigned subtraction, which would wrap to a huge number when the
  // length is unknown and therefore 0.
  if (detail::leaves_disk_reserve(free_bytes, announced > received ? announced - received : 0, rate))
    return true;
  stop_for_space(download, saving);
  return false;
}

void WkgDownloads::stop_for_space(WebKitDownload* download, Saving& saving) {
  // Copied before the cancel, because the notification below still needs the name when the entry
  // may be gone.
  const std::string name = saving.name.empty() ? std::string("A download") : saving.name;
  detail::page_log("shell: stopped the download of `" + detail::escape_for_log(saving.name) +
                   "`: the disk would have less than 1 GiB free");
  webkit_download_cancel(download);  // its "failed" removes what it wrote (and may end `saving` at once)
  notifications_->show("Download stopped",
                       name + " was stopped and removed: the disk would have less than 1 GiB free",
                       "transfer.error", {});
}

void WkgDownloads::on_progress(WebKitDownload*, GParamSpec*, gpointer data) {
  static_cast<WkgDownloads*>(data)->show_progress();
}

void WkgDownloads::on_failed(WebKitDownload* download, GError* error, gpointer data) {
  auto* self = static_cast<WkgDownloads*>(data);
  auto found = self->running_.find(download);
  if (found == self->running_.end()) return;
  // A copy, since end() erases the entry while the file name and the message are still needed.
  const Saving saving = found->second;
  self->end(download);  // the engine still sends "finished" after this: it finds nothing then
  if (!saving.temporary.empty()) unlink(saving.temporary.c_str());  // nothing of it stays behind
  // Whoever cancelled it has already told the user or acted on the user's wish, so no failure is
  // announced.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  self->fail(saving, error != nullptr ? error->message : "unknown error");
}

void WkgDownloads::on_finished(WebKitDownload* download, gpointer data) {
  auto* self = static_cast<WkgDownloads*>(data);
  auto found = self->running_.find(download);
  if (found == self->running_.end()) return;
  Saving& saving = found->second;
  if (saving.held) {
    // Written, but not saved before the user has said whether this page may save several files.
    saving.complete = true;
    if (saving.progress != 0) self->notifications_->close(saving.progress);
    // Zero keeps end() from closing the same notification again. The entry itself stays in
    // running_ until answered() or cancel_by_id() settles it.
    saving.progress = 0;
    return;
  }
  self->complete(download, saving);
  self->end(download);
}

// Handles success and failure alike but leaves the entry in running_: the caller must call end()
// afterwards.
void WkgDownloads::complete(WebKitDownload* download, Saving& saving) {
  // The engine calls a download the server broke off finished: short of the length the server
  // announced, it is a failed one. (Not for an encoded body: the length is then the encoded one.)
  WebKitURIResponse* response = webkit_download_get_response(download);
  SoupMessageHeaders* headers =
      response != nullptr ? webkit_uri_response_get_http_headers(response) : nullptr;
  const char* encoding =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  const bool plain = encoding == nullptr || g_ascii_strcasecmp(encoding, "identity") == 0;
  // Zero switches the length check off, for an encoded body as for a length that is not known.
  const guint64 announced = plain ? announced_length(download) : 0;
  const guint64 received = webkit_download_get_received_data_length(download);
  if (announced > 0 && received != announced) {
    unlink(saving.temporary.c_str());
    fail(saving, "the server broke off the transfer after " + std::to_string(received) + " of " +
                     std::to_string(announced) + " bytes");
    return;
  }
  std::string name = saving.name;
  // The first try uses the plain name, and each clash moves on to the next number. At n = 1 a
  // clash leads to number 1, and at n = 10,000 number 9,999 has been tried and the search ends.
  for (int n = 1; !move_without_replacing(saving.temporary, saving.folder + "/" + name); ++n) {
    if (errno != EEXIST || n > kMaxNumbered) {
      // Read before unlink(), which can overwrite errno.
      const std::string why = g_strerror(errno);
      unlink(saving.temporary.c_str());
      fail(saving, "it cannot be saved in " + saving.folder + ": " + why);
      return;
    }
    name = detail::numbered_file_name(saving.name, n);
  }
  // Tells the name the file really got, which may be a numbered one.
  saved(name, saving.folder);
}

void WkgDownloads::saved(const std::string& name, const std::string& where) {
  // One notification for a burst: files saved soon after one another update the last one told.
  const gint64 now = g_get_monotonic_time();
  // A different folder also starts a new notification, because the text and the buttons name just
  // one.
  if (saved_notice_ == 0 || now - saved_notice_us_ >= kBurstUs || where != saved_folder_) {
    saved_notice_ = 0;
    saved_names_.clear();
    saved_folder_ = where;
  }
  saved_notice_us_ = now;
  saved_names_.push_back(name);
  std::string summary = "Download finished";
  std::string body = name + " is in " + where;
  if (saved_names_.size() > 1) {
    summary = std::to_string(saved_names_.size()) + " files saved";
    body.clear();
    // The newest names come first. After a, b, c, d and e the text reads "e, d, c and 2 more are
    // in" and the folder.
    for (std::size_t i = 0; i < saved_names_.size() && i < kNamesTold; ++i) {
      body += (i == 0 ? "" : ", ") + saved_names_[saved_names_.size() - 1 - i];
    }
    if (saved_names_.size() > kNamesTold)
      body += " and " + std::to_string(saved_names_.size() - kNamesTold) + " more";
    body += " are in " + where;
  }
  // The "default" action answers a click on the notification itself, and the second one appears as
  // a button. Both hold their own copy of the folder, so they need nothing from this object.
  saved_notice_ = notifications_->show(summary, body, "transfer.complete",
                                       {{"default", "Open folder", [where] { open_folder(where); }},
                                        {"open-folder", "Open folder", [where] { open_folder(where); }}},
                                       saved_notice_);
}

void WkgDownloads::fail(const Saving& saving, const std::string& why) {
  detail::page_log("shell: the download of `" + detail::escape_for_log(saving.name) +
                   "` failed: " + detail::escape_for_log(why));
  notifications_->show("Download failed",
                       (saving.name.empty() ? "A download" : saving.name) + " failed: " + why,
                       "transfer.error", {});
}

// Takes a number and not a pointer because the notification's button can be pressed after the
// download has ended. No entry matches then, and nothing happens.
void WkgDownloads::cancel_by_id(std::uint64_t id) {
  for (auto& [download, saving] : running_) {
    if (saving.id != id) continue;
    if (saving.complete) {
      unlink(saving.temporary.c_str());
      end(download);
    } else {
      webkit_download_cancel(download);  // its "failed" removes what it wrote
    }
    // Both branches may erase the entry the loop stands on, so the loop must not go on.
    return;
  }
}

// Does nothing for a download that is no longer listed, so a second call is harmless. The handlers
// go before our reference does, and afterwards the download may no longer exist.
void WkgDownloads::end(WebKitDownload* download) {
  auto found = running_.find(download);
  if (found == running_.end()) return;
  if (found->second.progress != 0) notifications_->close(found->second.progress);
  running_.erase(found);
  g_signal_handlers_disconnect_by_data(download, this);
  g_object_unref(download);
  show_progress();
  if (running_.empty() && ticker_ != 0) {
    g_source_remove(ticker_);
    ticker_ = 0;
  }
}

void WkgDownloads::tick() {
  // A download that runs for more than a moment gets its own notification with a way to stop it,
  // updated in place when its text changes.
  const gint64 now = g_get_monotonic_time();
  for (auto& [download, saving] : running_) {
    // The name is empty until the destination has been decided, and a complete download only waits
    // for an answer, so neither gets a progress notification.
    if (saving.complete || saving.name.empty() || now - saving.started_us < kProgressAfterUs) continue;
    const guint64 received = webkit_download_get_received_data_length(download);
    const guint64 announced = announced_length(download);
    std::string text = size_text(received);
    // 524,288 of 2,097,152 bytes read "512 kB of 2.0 MB (25%)". Without a known length the text
    // gives only what has been received.
    if (announced > 0) {
      text += " of " + size_text(announced) + " (" +
              std::to_string(
                  static_cast<int>(static_cast<double>(received) * 100.0 / static_cast<double>(announced))) +
              "%)";
    }
    if (saving.held) text += ", waiting for your answer";
    // An unchanged text is not sent again, unless there is no notification yet.
    if (text == saving.progress_text && saving.progress != 0) continue;
    saving.progress_text = text;
    std::weak_ptr<bool> alive = alive_;
    const std::uint64_t id = saving.id;
    saving.progress = notifications_->show("Downloading " + saving.name, text, "transfer",
                                           {{"cancel", "Cancel",
                                             [this, alive, id] {
                                               if (!alive.expired()) cancel_by_id(id);
                                             }}},
                                           saving.progress);
  }
}

void WkgDownloads::show_progress() {
  if (running_.empty()) {
    launcher_->set_progress(std::nullopt);
    return;
  }
  // The plain average over the downloads, whatever their sizes: 0.5 and 0.25 give 0.375, which is
  // cut to 0.37.
  double sum = 0;
  for (const auto& entry : running_) sum += webkit_download_get_estimated_progress(entry.first);
  // In whole percents: docks need no more, and the bus gets a signal per step, not per packet.
  launcher_->set_progress(static_cast<int>(sum / static_cast<double>(running_.size()) * 100.0) / 100.0);
}

}  // namespace shell::platform::gtk
