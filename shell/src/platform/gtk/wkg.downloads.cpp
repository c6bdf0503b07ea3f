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

// What one download is: where it is written, and the name it is to get.
struct Saving {
  std::string folder;
  std::string name;
  std::string temporary;
  bool failed = false;
};

Saving* saving_of(WebKitDownload* download) {
  return static_cast<Saving*>(g_object_get_data(G_OBJECT(download), "shell-saving"));
}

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

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  auto* saving = new Saving;
  saving->folder = WkgDownloads::folder();
  saving->name = detail::safe_file_name(suggested != nullptr ? suggested : "");
  saving->temporary = saving->folder + "/." + saving->name + "." + random_hex() + ".part";
  g_object_set_data_full(G_OBJECT(download), "shell-saving", saving,
                         [](gpointer p) { delete static_cast<Saving*>(p); });
  gchar* uri = g_filename_to_uri(saving->temporary.c_str(), nullptr, nullptr);
  if (uri == nullptr) {
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  Saving* saving = saving_of(download);
  if (saving == nullptr) return;
  saving->failed = true;
  unlink(saving->temporary.c_str());  // nothing of it stays behind
  std::fprintf(stderr, "shell: the download of `%s` failed: %s\n", detail::escape_for_log(saving->name).c_str(),
               error != nullptr ? error->message : "unknown error");
}

void on_finished(WebKitDownload* download, gpointer) {
  Saving* saving = saving_of(download);
  if (saving == nullptr || saving->failed) return;
  // The engine calls a download the server broke off finished: short of the length the server
  // announced, it is a failed one. (Not for an encoded body: the length is then the encoded one.)
  WebKitURIResponse* response = webkit_download_get_response(download);
  SoupMessageHeaders* headers = response != nullptr ? webkit_uri_response_get_http_headers(response) : nullptr;
  const char* encoding = headers != nullptr ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  const bool plain = encoding == nullptr || g_ascii_strcasecmp(encoding, "identity") == 0;
  const guint64 announced = response != nullptr && plain ? webkit_uri_response_get_content_length(response) : 0;
  const guint64 received = webkit_download_get_received_data_length(download);
  if (announced > 0 && received != announced) {
    saving->failed = true;
    unlink(saving->temporary.c_str());
    std::fprintf(stderr, "shell: the download of `%s` broke off after %llu of %llu bytes\n",
                 detail::escape_for_log(saving->name).c_str(), static_cast<unsigned long long>(received),
                 static_cast<unsigned long long>(announced));
    return;
  }
  std::string target = saving->folder + "/" + saving->name;
  for (int n = 1; !move_without_replacing(saving->temporary, target); ++n) {
    if (errno != EEXIST || n > kMaxNumbered) {
      std::fprintf(stderr, "shell: cannot save the download `%s`: %s\n",
                   detail::escape_for_log(saving->name).c_str(), g_strerror(errno));
      unlink(saving->temporary.c_str());
      return;
    }
    target = saving->folder + "/" + detail::numbered_file_name(saving->name, n);
  }
}

}  // namespace

WkgDownloads::WkgDownloads(WebKitWebView* view, WebKitWebContext* context) : view_(view), context_(context) {
  g_signal_connect(context, "download-started", G_CALLBACK(&WkgDownloads::on_started), this);
}

WkgDownloads::~WkgDownloads() { g_signal_handlers_disconnect_by_data(context_, this); }

std::string WkgDownloads::folder() {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (downloads != nullptr && g_file_test(downloads, G_FILE_TEST_IS_DIR)) return downloads;
  return g_get_home_dir();
}

void WkgDownloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<WkgDownloads*>(data);
  if (webkit_download_get_web_view(download) != self->view_) return;
  webkit_download_set_allow_overwrite(download, FALSE);
  g_signal_connect(download, "decide-destination", G_CALLBACK(&on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(&on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(&on_finished), nullptr);
}

}  // namespace shell::platform::gtk
