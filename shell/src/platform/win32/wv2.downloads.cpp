// Downloads on WebView2, by the rules the Linux build has, as far as the runtime tells. The download
// event names no frame, document or gesture, so who started one is read from the navigation that
// became it (the last top-level or frame navigation to the same address, with its gesture, and for
// a top-level one the document the window showed then); a blob: address names its maker. A
// download the rule lets go (core/policy/download_policy.hpp: the user's gesture, or a document of
// the window's own origin under a top document of that origin) is saved; any other is held while
// the user is asked, naming the origin, and nothing is kept unless the user says yes. As on Linux,
// downloads are counted per document they are attributed to: from the third within 10 s the user
// is asked once whether it may save several files, and its downloads wait for the answer. Every
// download is saved under a name by our rules (core/policy/download_names.hpp) in the folder the
// runtime chose, never over a file there, and is stopped when its disk's free space would go below
// the reserve. The runtime's own download flyout opens at the bottom right of the page, away from
// the window controls at its top right.
#include <windows.h>

#include <memory>
#include <optional>

#include "core/log/page_log.hpp"
#include "core/policy/download_names.hpp"
#include "core/policy/download_policy.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/wv2_webview.hpp"
#include "weburl/url.hpp"

namespace shell::platform::win32 {

using namespace wv2;

namespace {

constexpr std::size_t kNavigationsKept = 32;
constexpr int kMaxNumbered = 9999;
constexpr INT64 kSpaceCheckBytes = 256 * 1024;  // how often a running download's disk is measured

std::wstring folder_of(const std::wstring& path) {
  const auto at = path.find_last_of(L"\\/");
  return at == std::wstring::npos ? std::wstring() : path.substr(0, at);
}

std::wstring name_of(const std::wstring& path) {
  const auto at = path.find_last_of(L"\\/");
  return at == std::wstring::npos ? path : path.substr(at + 1);
}

bool exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The free bytes of the disk that holds `folder` (as much as there can be when it cannot be told:
// the runtime then finds out for itself).
std::uint64_t free_bytes(const std::wstring& folder) {
  ULARGE_INTEGER available{};
  if (folder.empty() || !GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return UINT64_MAX;
  return available.QuadPart;
}

std::string origin_of(const std::string& url) {
  auto parsed = weburl::parse(url);
  return parsed ? parsed->origin() : std::string();
}

}  // namespace

void WebViewHost::navigation_seen(const std::string& url, bool user_gesture, bool top_level) {
  std::string top_document;
  CoString source;
  if (top_level && view_ && SUCCEEDED(view_->get_Source(source.put()))) top_document = narrow(source.get());
  seen_navigations_.push_back({url, user_gesture, top_document});
  if (seen_navigations_.size() > kNavigationsKept) seen_navigations_.pop_front();
}

void WebViewHost::watch_downloads() {
  ComPtr<ICoreWebView2_4> view4;
  if (FAILED(view_->QueryInterface(kIidWebView4, reinterpret_cast<void**>(view4.put()))) || !view4) return;
  std::weak_ptr<bool> alive = alive_;
  auto* handler =
      DownloadStarting::make([this, alive](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
        if (!alive.expired()) on_download(args);
        return S_OK;
      });
  EventToken token{};
  handler_taken(view4->add_DownloadStarting(handler, &token), "downloads");
  handler->Release();
  // The flyout away from the window controls (the page's header, top right).
  ComPtr<ICoreWebView2_9> view9;
  if (SUCCEEDED(view_->QueryInterface(kIidWebView9, reinterpret_cast<void**>(view9.put()))) && view9) {
    view9->put_DefaultDownloadDialogCornerAlignment(kDownloadDialogBottomRight);
    view9->put_DefaultDownloadDialogMargin(POINT{16, 16});
  }
}

void WebViewHost::on_download(ICoreWebView2DownloadStartingEventArgs* args) {
  ComPtr<ICoreWebView2DownloadOperation> operation;
  if (FAILED(args->get_DownloadOperation(operation.put())) || !operation) {
    args->put_Cancel(TRUE);
    return;
  }
  CoString uri;
  operation->get_Uri(uri.put());
  const std::string url = narrow(uri.get());

  // Who started it: the navigation that became it, each standing for one download at most.
  std::optional<SeenNavigation> seen;
  for (auto it = seen_navigations_.rbegin(); it != seen_navigations_.rend(); ++it) {
    if (it->url != url) continue;
    seen = *it;
    seen_navigations_.erase(std::next(it).base());
    break;
  }
  std::string initiator = seen ? origin_of(seen->top_document) : std::string();
  if (initiator.empty()) initiator = detail::download_initiator(url, "");  // a blob: address's maker
  CoString source;
  const std::string top = view_ && SUCCEEDED(view_->get_Source(source.put())) ? narrow(source.get()) : "";
  const bool allowed = detail::may_download(rules_, {initiator, top, seen && seen->user_gesture});

  // Its name by our rules, in the folder the runtime chose, never over a file there.
  CoString suggested;
  args->get_ResultFilePath(suggested.put());
  const std::wstring folder = folder_of(suggested.get());
  const std::string name = detail::safe_file_name(narrow(name_of(suggested.get()).c_str()));
  std::wstring target = folder + L"\\" + widen(name);
  for (int n = 1; exists(target) && n <= kMaxNumbered; ++n)
    target = folder + L"\\" + widen(detail::numbered_file_name(name, n));
  args->put_ResultFilePath(target.c_str());

  INT64 total = -1;
  operation->get_TotalBytesToReceive(&total);
  if (!detail::leaves_disk_reserve(free_bytes(folder), total > 0 ? static_cast<std::uint64_t>(total) : 0)) {
    args->put_Cancel(TRUE);
    detail::page_log("shell: cancelled a download of `" + detail::escape_for_log(url) +
                     "`: not enough free space on the disk");
    return;
  }
  watch_download_space(operation.get(), folder, url);

  // Counted against the document the rule above attributes it to (the top document's own, or one
  // group for everything else under that top document): from the third within 10 s the user is
  // asked once whether it may save several files, and its downloads wait for the answer.
  const detail::BurstDocument group = detail::burst_document(rules_, document_serial_, initiator, top);
  const detail::BurstVerdict verdict =
      bursts_.note(group.key, group.origin, static_cast<std::int64_t>(GetTickCount64()));
  if (verdict == detail::BurstVerdict::cancel) {
    args->put_Cancel(TRUE);
    detail::page_log("shell: cancelled a download of `" + detail::escape_for_log(url) +
                     "`: the user did not let it save several files");
    return;
  }
  // After a yes, the group's downloads of the origins that question named are saved without a
  // question of their own; another origin's are asked about as before.
  if (verdict == detail::BurstVerdict::save && (allowed || bursts_.allows(group.key, group.origin))) return;

  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(deferral.put())) || !deferral) {
    args->put_Cancel(TRUE);
    return;
  }
  args->AddRef();
  ComPtr<ICoreWebView2DownloadStartingEventArgs> held(args);
  if (verdict != detail::BurstVerdict::save) {
    burst_held_[group.key].push_back({held, deferral, url});
    if (verdict == detail::BurstVerdict::ask) {
      std::weak_ptr<bool> alive = alive_;
      const std::string key = group.key;
      backend_->post([this, alive, key, folder] {
        if (!alive.expired()) ask_about_burst(key, folder);
      });
    }
    return;
  }

  // Neither the window's page nor a user's gesture started it, as far as the runtime tells: the
  // user decides, after the engine's event has returned; the data waits, unsaved, meanwhile.
  const std::string asker = !initiator.empty()        ? initiator
                            : !origin_of(url).empty() ? origin_of(url)
                                                      : "A page";
  const std::wstring file = name_of(target);
  std::weak_ptr<bool> alive = alive_;
  backend_->post([this, alive, held, deferral, asker, file, url] {
    bool keep = false;
    if (!alive.expired()) {
      const std::wstring question =
          widen(asker) + L" wants to save \u201c" + file + L"\u201d on this computer.\n\nSave it?";
      keep = MessageBoxW(parent_, question.c_str(), L"Download",
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES &&
             !alive.expired();
    }
    if (!keep) {
      held->put_Cancel(TRUE);
      detail::page_log("shell: cancelled a download of `" + detail::escape_for_log(url) +
                       "`: the user did not let it be saved");
    }
    deferral->Complete();
  });
}

void WebViewHost::ask_about_burst(const std::string& key, const std::wstring& folder) {
  // Named by the origins that started the downloads, as far as the runtime tells them for certain.
  const std::set<std::string> origins = bursts_.origins(key);
  const std::string who = detail::burst_question_names(origins);
  std::string asked = "Allow " + who + " to save several files?";
  if (!who.empty() && who.front() == 'A') asked[6] = 'a';
  const std::wstring question =
      widen(asked + "\n\n" + who + (origins.size() <= 1 ? " is" : " are") + " saving several files to ") +
      folder + L".";
  detail::page_log("shell: asked whether several files may be saved");
  std::weak_ptr<bool> alive = alive_;
  // Downloads of the group that come while the question is open join the held ones.
  const bool yes = MessageBoxW(parent_, question.c_str(), L"Save several files?",
                               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
  if (alive.expired()) return;  // the window went, and its downloads with it
  bursts_.answer(key, yes);
  std::vector<HeldDownload> held = std::move(burst_held_[key]);
  burst_held_.erase(key);
  for (HeldDownload& download : held) {
    if (!yes) {
      download.args->put_Cancel(TRUE);
      detail::page_log("shell: cancelled a download of `" + detail::escape_for_log(download.url) +
                       "`: the user did not let it save several files");
    }
    download.deferral->Complete();
  }
}

void WebViewHost::watch_download_space(ICoreWebView2DownloadOperation* operation, const std::wstring& folder,
                                       const std::string& url) {
  auto checked = std::make_shared<INT64>(0);
  auto* received =
      BytesReceivedChanged::make([folder, url, checked](ICoreWebView2DownloadOperation* sender, IUnknown*) {
        INT64 now = 0;
        INT64 total = -1;
        if (FAILED(sender->get_BytesReceived(&now)) || now - *checked < kSpaceCheckBytes) return S_OK;
        *checked = now;
        sender->get_TotalBytesToReceive(&total);
        const std::uint64_t to_come = total > now ? static_cast<std::uint64_t>(total - now) : 0;
        if (detail::leaves_disk_reserve(free_bytes(folder), to_come)) return S_OK;
        sender->Cancel();
        detail::page_log("shell: stopped a download of `" + detail::escape_for_log(url) +
                         "`: not enough free space left on the disk");
        return S_OK;
      });
  EventToken token{};
  handler_taken(operation->add_BytesReceivedChanged(received, &token), "a download's progress");
  received->Release();
}

}  // namespace shell::platform::win32
