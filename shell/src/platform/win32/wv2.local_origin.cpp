// The shell's local origin (https://shell.localhost) on WebView2: the engine asks the program for
// every request there (the resource-requested event, filtered to that origin), and the program
// answers from memory: the program's own page for a failed load at its per-showing address, else
// the embedded front-end file the path names (embedded as it is in this build, with the type the
// build chose for its name), else 404. Nothing there reaches the network, and a request at any
// other origin gets no answer from here.
#include <windows.h>
// After windows.h:
#include <shlwapi.h>

#include "core/policy/fallback_page.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/wv2_webview.hpp"
#include "shell/assets.hpp"
#include "shell/log.hpp"
#include "weburl/url.hpp"

namespace shell::platform::win32 {

using namespace wv2;

void WebViewHost::on_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(request.put())) || !request || !environment_) return;
  CoString uri;
  if (FAILED(request->get_Uri(uri.put()))) return;
  auto url = weburl::parse(narrow(uri.get()));
  if (!url || url->origin() != rules_.local_scheme + "://" + rules_.local_host) return;  // not ours

  int status = 200;
  const wchar_t* reason = L"OK";
  std::string body;
  std::string headers;
  if (auto page = fallback_document(url->href())) {
    body = std::move(*page);
    headers = "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store";
  } else if (const EmbeddedFile* file =
                 context_ != nullptr ? context_->assets.find(url->pathname()) : nullptr) {
    if (auto bytes = read(*file)) {
      body = std::move(*bytes);
      headers = "Content-Type: " + std::string(file->mime_type);
    } else {
      status = 500;
      reason = L"Internal Server Error";
    }
  } else {
    status = 404;
    reason = L"Not Found";
    // A document at a path that names no file (a page's link, a typed address) gets the program's
    // own page, which says so and leads back to the service, never an empty document without a
    // title bar. The page reads why from its root element's query.
    WebResourceContext context = kWebResourceContextAll;
    if (SUCCEEDED(args->get_ResourceContext(&context)) && context == kWebResourceContextDocument &&
        !fallback_page_.empty() && !rules_.home_origin.empty()) {
      body = fallback_page_;
      const std::string query = detail::fallback_query(rules_.home_origin + "/", "missing");
      if (auto at = body.find("<html"); at != std::string::npos)
        body.insert(at + 5, " data-shell-query=\"" + query + "\"");
      headers = "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store";
      log::write("shell: the program has no page at `" + detail::escape_for_log(url->href()) +
                 "`; showing its own page");
    }
  }
  if (status != 200 && body.empty()) headers = "Content-Type: text/plain; charset=utf-8";
  // The stream holds its own copy of the bytes.
  ComPtr<IStream> stream(
      SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
  ComPtr<IUnknown> response;
  if (SUCCEEDED(environment_->CreateWebResourceResponse(stream.get(), status, reason, widen(headers).c_str(),
                                                        response.put())) &&
      response) {
    args->put_Response(response.get());
  }
}

}  // namespace shell::platform::win32
