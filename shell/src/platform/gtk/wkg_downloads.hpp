// Downloads of a WebKitGTK web view, handled by the shell so that no file is saved without the
// service or the user and none is ever lost. Who started a download is read from the engine: the
// navigation it asked about (whether a user's gesture started it) and the download's request (its
// Referer, or a blob: address's own origin); the core decides (core/policy/download_policy.hpp) and a
// download it refuses is cancelled with one rate-limited log line and told in one notification
// ("Download refused", or "N downloads refused" for a row of them). The third download within 10 s
// of the window's own document, or of the other documents in the same top document together (the
// engine does not tell which frame started a download; a Referer can be dropped), asks the user in a
// dialog over the window, naming the origins that started them; it and those after it wait for the
// answer before any of their files is kept; a no cancels them. What the user asks for through the
// program's own menu ("Save Image", "Download Linked File") is the user's own download
// (save_for_user).
//
// What is saved goes into the user's download folder (the home folder when there is none) under the
// name the server or page suggests, made safe (core/policy/download_names.hpp); it is written to a hidden
// temporary file in the same folder and moved to its name only when complete, never over an existing
// file (the first free "name (n).ext" is taken); a failed, cancelled or refused download leaves
// nothing behind, and one that would leave less than 1 GiB free on the disk is stopped and removed.
// While downloads run, their progress shows on the program's launcher entry, and a download that
// takes longer than a second shows a "Downloading <name>" notification, updated in place, whose
// Cancel action stops it. Finished downloads are told in one notification that a burst updates
// ("3 files saved"); a failure is told with why.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/policy/download_policy.hpp"
#include "core/policy/navigation_policy.hpp"
#include "platform/gtk/gtk_launcher_entry.hpp"
#include "platform/gtk/gtk_notifications.hpp"

namespace shell::platform::gtk {

class WkgDownloads {
 public:
  // `rules` name the window's own origins (the service's and the local one).
  WkgDownloads(WebKitWebView* view, WebKitWebContext* context, DesktopNotifications& notifications,
               LauncherEntry& launcher, detail::NavigationRules rules);
  ~WkgDownloads();
  WkgDownloads(const WkgDownloads&) = delete;
  WkgDownloads& operator=(const WkgDownloads&) = delete;

  // The folder downloads go to.
  static std::string folder();

  // Saves `url` as the user's own download: what the user chose in the program's own menu. No rule
  // about what a page may start applies to it, nor the question about several files; the names,
  // the folder, the notices and the progress are those of every download.
  void save_for_user(const std::string& url);

 private:
  struct Saving {
    std::uint64_t id = 0;
    std::string folder;
    std::string name;
    std::string temporary;  // empty until the engine has been told where to write
    std::string document;   // whose downloads these are, for the question about several files
    bool held = false;      // waits for the user's answer about several files
    bool complete = false;  // the engine is done; held until that answer
    gint64 started_us = 0;
    guint64 checked_bytes = 0;  // received when the free space was last measured
    DesktopNotifications::Key progress = 0;
    std::string progress_text;
  };
  struct Asked {
    std::string url;
    bool user_gesture;
  };

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer self);
  static void on_received(WebKitDownload* download, guint64 length, gpointer self);
  static void on_progress(WebKitDownload* download, GParamSpec*, gpointer self);
  static void on_failed(WebKitDownload* download, GError* error, gpointer self);
  static void on_finished(WebKitDownload* download, gpointer self);

  // Whether a user's gesture started the navigation to `url` (the latest the engine asked about).
  bool take_gesture(const std::string& url);
  // Cancels a download with one rate-limited line (`why`) and tells the user (`told`).
  void refuse(WebKitDownload* download, const std::string& url, const char* why, const std::string& told);
  void tell_refused(const std::string& why);
  void show_refused();
  void ask(const std::string& document);
  void question_text(GtkWidget* dialog, const std::string& document);
  // Names the origins that joined an open question since it was shown.
  void update_question(const std::string& document);
  void answered(const std::string& document, bool allowed);
  // False when the disk would keep less than its reserve: the download is then stopped and removed.
  bool check_space(WebKitDownload* download, Saving& saving);
  void stop_for_space(WebKitDownload* download, Saving& saving);
  // Moves a complete download to its name and tells the user, or tells why it failed.
  void complete(WebKitDownload* download, Saving& saving);
  void saved(const std::string& name, const std::string& where);
  void fail(const Saving& saving, const std::string& why);
  void cancel_by_id(std::uint64_t id);
  // Forgets a download that ended (and its notification), and updates the progress shown.
  void end(WebKitDownload* download);
  void show_progress();
  void tick();

  WebKitWebView* view_;
  WebKitWebContext* context_;
  DesktopNotifications* notifications_;
  LauncherEntry* launcher_;
  detail::NavigationRules rules_;
  std::string committed_;              // the address of the top frame's document
  std::uint64_t document_serial_ = 0;  // counts the top frame's documents
  std::deque<Asked> asked_;            // the latest navigations the engine asked about, any frame
  detail::DownloadBursts bursts_;
  std::map<std::string, GtkWidget*> questions_;  // open questions about several files, by document
  std::map<std::string, std::set<std::string>> named_;  // the origins each open question names
  std::string users_own_;  // the address save_for_user() is handing to the engine, while it does
  std::map<WebKitDownload*, Saving> running_;    // each holds a reference on its download
  std::uint64_t next_id_ = 1;
  guint ticker_ = 0;                            // updates progress notifications while downloads run
  DesktopNotifications::Key saved_notice_ = 0;  // the latest "saved" notification, updated by a burst
  gint64 saved_notice_us_ = 0;
  std::vector<std::string> saved_names_;
  std::string saved_folder_;
  DesktopNotifications::Key refused_notice_ = 0;  // the latest "refused" notification, updated in a row
  gint64 refused_last_us_ = 0;
  std::size_t refused_count_ = 0;
  std::size_t refused_shown_ = 0;
  std::string refused_why_;
  guint refused_flush_ = 0;  // shows the count a second after the last shown
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell::platform::gtk
