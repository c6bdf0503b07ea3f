// Where the frames of a WebView2 web view may go and what opens outside: the engine's navigation
// and new-window events (the latter through wv2.popups.cpp) translated into the core's decisions
// (core/policy/navigation_policy.hpp). Whatever opens outside is handed to the system's default handler after the
// engine's event has returned.
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "core/log/page_log.hpp"
#include "core/policy/external_scheme.hpp"
#include "core/policy/mailto.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/wv2_webview.hpp"
#include "weburl/url.hpp"

namespace shell::platform::win32 {

using namespace wv2;

namespace {

std::string normalised_url(const std::string& url) {
  auto parsed = weburl::parse(url);
  return parsed ? parsed->href() : url;
}

}  // namespace

HRESULT WebViewHost::program_navigates(const std::wstring& url) {
  program_navigation_ = normalised_url(narrow(url.c_str()));
  return view_->Navigate(url.c_str());
}

void WebViewHost::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
  CoString uri;
  if (FAILED(args->get_Uri(uri.put())) || uri.get() == nullptr) {
    args->put_Cancel(TRUE);
    return;
  }
  const std::string url = narrow(uri.get());
  if (is_fallback_document(url)) {
    // The program's own page, which it has just asked for: known by its navigation from here on.
    args->get_NavigationId(&fallback_navigation_);
    return;
  }
  BOOL user = FALSE;
  BOOL redirected = FALSE;
  args->get_IsUserInitiated(&user);
  args->get_IsRedirected(&redirected);
  // The local origin is the program's: its own navigations go there, and its own pages among
  // themselves; a page's navigation there is refused before anything of it is asked for.
  const bool program = !program_navigation_.empty() && normalised_url(url) == program_navigation_;
  if (redirected == FALSE) program_navigation_.clear();
  if (detail::is_local(rules_, url)) {
    CoString source;
    std::string top;
    if (SUCCEEDED(view_->get_Source(source.put())) && source.get() != nullptr) top = narrow(source.get());
    detail::FirstQuestion question;
    question.url = url;
    question.top_document_url = top;
    question.user_initiated = user != FALSE;
    question.redirect = redirected != FALSE;
    question.program_load = program;
    if (detail::decide_first_question(rules_, question) != detail::FirstAnswer::go_on) {
      args->put_Cancel(TRUE);
      detail::page_log("shell: cancelled a navigation to `" + detail::escape_for_log(url) + "`");
      return;
    }
  }
  // Another program's scheme goes on to the runtime's question about launching it, which the
  // program answers itself, knowing then which document asked (wv2.external_schemes.cpp); a
  // runtime that does not ask the program refuses it here.
  if (external_schemes_ && redirected == FALSE && detail::is_other_programs_scheme(rules_, url)) return;
  detail::TopNavigationRequest request;
  request.url = url;
  request.user_initiated = user != FALSE;
  request.redirect = redirected != FALSE;
  request.load_began_allowed = load_allowed_;
  request.sign_in_origin = sign_in_origin_;
  const detail::TopNavigation decision = detail::decide_top_navigation(rules_, request);
  if (decision == detail::TopNavigation::allow) {
    navigation_seen(url, request.user_initiated, true);
    page_drag_regions(url);
    if (!request.redirect) {
      load_allowed_ = true;
      loading_url_ = url;
    }
    if (detail::is_home_or_local(rules_, url)) {
      sign_in_origin_.clear();
    } else if (request.redirect) {
      if (auto parsed = weburl::parse(url)) sign_in_origin_ = parsed->origin();
    }
    return;
  }
  args->put_Cancel(TRUE);
  if (!request.redirect) load_allowed_ = false;
  if (decision == detail::TopNavigation::open_outside) {
    open_outside(url);
  } else {
    detail::page_log("shell: cancelled a navigation of the window to `" + detail::escape_for_log(url) + "`");
  }
}

void WebViewHost::on_content_loading(ICoreWebView2ContentLoadingEventArgs* args) {
  // A new top-level document commits (a navigation that became a download, or got an empty
  // answer, never does): what belonged to the one before (its listeners) goes, and the program's
  // own page is the top document exactly when this is its navigation.
  UINT64 id = 0;
  BOOL error_page = FALSE;
  args->get_NavigationId(&id);
  args->get_IsErrorPage(&error_page);
  showing_fallback_ = error_page == FALSE && fallback_navigation_ != 0 && id == fallback_navigation_;
  // A document of the network's: the next failure's tries start again from the shortest delay.
  if (error_page == FALSE && !showing_fallback_) backing_off_ = false;
  // A new document: its downloads and dialogs are counted afresh.
  ++document_serial_;
  dialogs_.reset();
  // What the last document set through the Badging API goes with it.
  show_badge(unread_.document_committed());
  // The program's strip says so while the document is of another origin than the window's own.
  CoString source;
  const std::string committed =
      SUCCEEDED(view_->get_Source(source.put())) && source.get() != nullptr ? narrow(source.get()) : "";
  // When it comes or goes the frame lays out anew: the page's part, and the frame's top sizing
  // strip back above the origin strip (placing it puts it on top).
  if (strip_ && strip_->committed(committed)) PostMessageW(parent_, kLayoutMessage, 0, 0);
  // The program's own bar, for a document of the window's own origins without the header.
  if (title_bar_) title_bar_->committed(committed);
  paint_background(committed);
  // The popups the document before opened go with it.
  if (popups_) popups_->committed(view_.get());
  events_->document_committed();
}

void WebViewHost::page_drag_regions(const std::string& url) {
  // Only the window's own pages may move the window by their drag regions: a foreign page shown
  // with the strip (a sign-in page) may mark any area of itself as one. The setting applies from
  // the next navigation: it is set as the top frame's navigation starts, by where it goes.
  if (!system_drag_regions_) return;
  const bool own = detail::is_home_or_local(rules_, url);
  if (own == page_drag_regions_) return;
  if (SUCCEEDED(system_drag_regions_->put_IsNonClientRegionSupportEnabled(own ? TRUE : FALSE)))
    page_drag_regions_ = own;
}

void WebViewHost::on_frame_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
  CoString uri;
  const bool known = SUCCEEDED(args->get_Uri(uri.put())) && uri.get() != nullptr;
  if (!known || !detail::frame_may_load(narrow(uri.get()))) {
    args->put_Cancel(TRUE);
    return;
  }
  BOOL user = FALSE;
  args->get_IsUserInitiated(&user);
  navigation_seen(narrow(uri.get()), user != FALSE, false);  // a frame's document: not known here
}

void WebViewHost::on_new_window(ICoreWebView2NewWindowRequestedEventArgs* args) {
  // A popup of the program for the service's sign-in, the system's browser for a user's link, or
  // nothing; the engine's own popup never opens (wv2.popups.cpp).
  if (!popups_ || !view_) {
    args->put_Handled(TRUE);
    return;
  }
  popups_->request(view_.get(), args, environment_.get());
}

void WebViewHost::open_outside(const std::string& text) {
  auto url = weburl::parse(text);
  if (!url) return;
  // A mail link keeps only what writes a message (no attachment, no other header).
  const std::optional<std::string> handed_on = detail::address_to_hand_on(url->href());
  if (!handed_on) return;
  std::wstring target = widen(*handed_on);
  backend_->post(
      [target] { ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL); });
}

}  // namespace shell::platform::win32
