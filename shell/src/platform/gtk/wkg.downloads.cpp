#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include <libsoup/soup.h>

#include "core/download_names.hpp"
#include "core/page_message.hpp"
#include "platform/gtk/wkg_downloads.hpp"

namespace shell::platform::gtk {
namespace {

constexpr int kMaxNumbered = 9999;

std::string random_hex() {
  std::random_device source;
  char text[17];
  std::snprintf(text, sizeof text, "%08x%08x", source(), source());
  return text;
}

// Moves `from` to `to` unless `to` exists; false with errno set otherwise.
bool move_without_replacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that kind of rename: a hard link fails just the same when `to` exists.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

void open_folder(const std::string& folder) {
  gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
  if (uri == nullptr) return;
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    std::fprintf(stderr, "shell: cannot open the download folder: %s\n", error->message);
    g_error_free(error);
  }
  g_free(uri);
}

}  // namespace

WkgDownloads::WkgDownloads(WebKitWebView* view, WebKitWebContext* context,
                           DesktopNotifications& notifications, LauncherEntry& launcher)
    : view_(view), context_(context), notifications_(&notifications), launcher_(&launcher) {
  g_signal_connect(context, "download-started", G_CALLBACK(&WkgDownloads::on_started), this);
}

WkgDownloads::~WkgDownloads() {
  g_signal_handlers_disconnect_by_data(context_, this);
  // The window goes: its downloads stop, and what they had written goes with them.
  for (auto& [download, saving] : running_) {
    g_signal_handlers_disconnect_by_data(download, this);
    webkit_download_cancel(download);
    if (!saving.temporary.empty()) unlink(saving.temporary.c_str());
    g_object_unref(download);
  }
  if (!running_.empty()) launcher_->set_progress(std::nullopt);
}

std::string WkgDownloads::folder() {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (downloads != nullptr && g_file_test(downloads, G_FILE_TEST_IS_DIR)) return downloads;
  return g_get_home_dir();
}

void WkgDownloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<WkgDownloads*>(data);
  if (webkit_download_get_web_view(download) != self->view_) return;
  webkit_download_set_allow_overwrite(download, FALSE);
  self->running_.emplace(WEBKIT_DOWNLOAD(g_object_ref(download)), Saving{});
  g_signal_connect(download, "decide-destination", G_CALLBACK(&WkgDownloads::on_decide_destination), self);
  g_signal_connect(download, "notify::estimated-progress", G_CALLBACK(&WkgDownloads::on_progress), self);
  g_signal_connect(download, "failed", G_CALLBACK(&WkgDownloads::on_failed), self);
  g_signal_connect(download, "finished", G_CALLBACK(&WkgDownloads::on_finished), self);
  self->show_progress();
}

gboolean WkgDownloads::on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* self = static_cast<WkgDownloads*>(data);
  auto found = self->running_.find(download);
  if (found == self->running_.end()) return FALSE;
  Saving& saving = found->second;
  saving.folder = folder();
  saving.name = detail::safe_file_name(suggested != nullptr ? suggested : "");
  gchar* uri = nullptr;
  const std::string temporary = saving.folder + "/." + saving.name + "." + random_hex() + ".part";
  uri = g_filename_to_uri(temporary.c_str(), nullptr, nullptr);
  if (uri == nullptr) {
    webkit_download_cancel(download);
    return TRUE;
  }
  saving.temporary = temporary;
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void WkgDownloads::on_progress(WebKitDownload*, GParamSpec*, gpointer data) {
  static_cast<WkgDownloads*>(data)->show_progress();
}

void WkgDownloads::on_failed(WebKitDownload* download, GError* error, gpointer data) {
  auto* self = static_cast<WkgDownloads*>(data);
  auto found = self->running_.find(download);
  if (found == self->running_.end()) return;
  const Saving saving = found->second;
  self->end(download);  // the engine still sends "finished" after this: it finds nothing then
  if (!saving.temporary.empty()) unlink(saving.temporary.c_str());  // nothing of it stays behind
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  self->fail(saving, error != nullptr ? error->message : "unknown error");
}

void WkgDownloads::on_finished(WebKitDownload* download, gpointer data) {
  auto* self = static_cast<WkgDownloads*>(data);
  auto found = self->running_.find(download);
  if (found == self->running_.end()) return;
  Saving saving = found->second;
  self->complete(download, saving);
  self->end(download);
}

void WkgDownloads::complete(WebKitDownload* download, Saving& saving) {
  // The engine calls a download the server broke off finished: short of the length the server
  // announced, it is a failed one. (Not for an encoded body: the length is then the encoded one.)
  WebKitURIResponse* response = webkit_download_get_response(download);
  SoupMessageHeaders* headers =
      response != nullptr ? webkit_uri_response_get_http_headers(response) : nullptr;
  const char* encoding =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  const bool plain = encoding == nullptr || g_ascii_strcasecmp(encoding, "identity") == 0;
  const guint64 announced =
      response != nullptr && plain ? webkit_uri_response_get_content_length(response) : 0;
  const guint64 received = webkit_download_get_received_data_length(download);
  if (announced > 0 && received != announced) {
    unlink(saving.temporary.c_str());
    fail(saving, "the server broke off the transfer after " + std::to_string(received) + " of " +
                     std::to_string(announced) + " bytes");
    return;
  }
  std::string name = saving.name;
  for (int n = 1; !move_without_replacing(saving.temporary, saving.folder + "/" + name); ++n) {
    if (errno != EEXIST || n > kMaxNumbered) {
      const std::string why = g_strerror(errno);
      unlink(saving.temporary.c_str());
      fail(saving, "it cannot be saved in " + saving.folder + ": " + why);
      return;
    }
    name = detail::numbered_file_name(saving.name, n);
  }
  const std::string where = saving.folder;
  notifications_->show("Download finished", name + " is in " + where, "transfer.complete",
                       {{"default", "Open folder", [where] { open_folder(where); }},
                        {"open-folder", "Open folder", [where] { open_folder(where); }}});
}

void WkgDownloads::fail(const Saving& saving, const std::string& why) {
  std::fprintf(stderr, "shell: the download of `%s` failed: %s\n",
               detail::escape_for_log(saving.name).c_str(), why.c_str());
  notifications_->show("Download failed",
                       (saving.name.empty() ? "A download" : saving.name) + " failed: " + why,
                       "transfer.error", {});
}

void WkgDownloads::end(WebKitDownload* download) {
  auto found = running_.find(download);
  if (found == running_.end()) return;
  running_.erase(found);
  g_signal_handlers_disconnect_by_data(download, this);
  g_object_unref(download);
  show_progress();
}

void WkgDownloads::show_progress() {
  if (running_.empty()) {
    launcher_->set_progress(std::nullopt);
    return;
  }
  double sum = 0;
  for (const auto& entry : running_) sum += webkit_download_get_estimated_progress(entry.first);
  // In whole percents: docks need no more, and the bus gets a signal per step, not per packet.
  launcher_->set_progress(static_cast<int>(sum / static_cast<double>(running_.size()) * 100.0) / 100.0);
}

}  // namespace shell::platform::gtk
