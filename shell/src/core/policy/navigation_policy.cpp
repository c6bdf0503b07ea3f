#include "core/policy/navigation_policy.hpp"

#include "weburl/url.hpp"

namespace shell::detail {
namespace {

bool is_web(const weburl::Url& url) {
  return url.scheme() == "http" || url.scheme() == "https";
}

bool is_local_url(const NavigationRules& rules, const weburl::Url& url) {
  return !rules.local_scheme.empty() && url.scheme() == rules.local_scheme &&
         url.hostname() == rules.local_host && url.port().empty();
}

// Whether two addresses are of one origin; for schemes whose origin is opaque (the shell's own),
// of one scheme, host and port.
bool same_origin(const weburl::Url& a, const weburl::Url& b) {
  if (is_web(a) || is_web(b)) return a.origin() == b.origin() && a.origin() != "null";
  return a.scheme() == b.scheme() && !a.hostname().empty() && a.hostname() == b.hostname() &&
         a.port() == b.port();
}

}  // namespace

bool is_home(const NavigationRules& rules, std::string_view text) {
  if (rules.home_origin.empty()) return false;
  auto url = weburl::parse(text);
  return url && is_web(*url) && url->origin() == rules.home_origin;
}

bool is_home_or_local(const NavigationRules& rules, std::string_view text) {
  if (is_home(rules, text)) return true;
  auto url = weburl::parse(text);
  return url && is_local_url(rules, *url);
}

Initiator initiator_of(std::string_view top_document_url, std::string_view target_url,
                       std::string_view referer, std::string_view fetch_site) {
  auto top = weburl::parse(top_document_url);
  if (!top) return Initiator::unknown;
  if (auto from = weburl::parse(referer)) {
    return same_origin(*from, *top) ? Initiator::top_document : Initiator::other_document;
  }
  auto target = weburl::parse(target_url);
  if (fetch_site == "same-origin") {
    // The starter is of the target's origin.
    return target && same_origin(*target, *top) ? Initiator::top_document : Initiator::other_document;
  }
  if (fetch_site == "same-site" || fetch_site == "cross-site") return Initiator::other_document;
  // Neither header: a page of the program's own files going to another of them (the engine sends
  // neither to the shell's scheme) counts as that page's.
  if (target && !is_web(*top) && same_origin(*target, *top)) {
    return Initiator::top_document;
  }
  return Initiator::unknown;
}

TopNavigation decide_top_navigation(const NavigationRules& rules, const TopNavigationRequest& request) {
  auto url = weburl::parse(request.url);
  if (!url) return TopNavigation::cancel;
  if (request.initiator == Initiator::other_document || request.initiator == Initiator::unknown) {
    // Only the user's press in that frame lets it move the window, and only to the home origin
    // (the local origin is the program's alone); a link to anywhere else the user followed opens
    // outside.
    if (!request.user_initiated) return TopNavigation::cancel;
    if (is_home(rules, request.url)) return TopNavigation::allow;
    if (is_local_url(rules, *url)) return TopNavigation::cancel;
    return !request.redirect && is_web(*url) ? TopNavigation::open_outside : TopNavigation::cancel;
  }
  if (is_home_or_local(rules, request.url)) return TopNavigation::allow;
  const bool https = url->scheme() == "https";
  // Single sign-on: the service's load may pass through an identity provider's https pages and come
  // back; those pages may also go on among themselves (a sign-in form posts to its own origin).
  if (request.redirect && request.load_began_allowed && https) return TopNavigation::allow;
  if (https && !request.sign_in_origin.empty() && url->origin() == request.sign_in_origin) {
    return TopNavigation::allow;
  }
  if (!request.redirect && request.user_initiated && is_web(*url)) return TopNavigation::open_outside;
  return TopNavigation::cancel;
}

bool is_local(const NavigationRules& rules, std::string_view text) {
  auto url = weburl::parse(text);
  return url && is_local_url(rules, *url);
}

bool is_serverless(std::string_view text) {
  auto url = weburl::parse(text);
  if (!url) return false;
  const std::string_view scheme = url->scheme();
  return scheme == "about" || scheme == "data" || scheme == "blob";
}

FirstAnswer decide_first_question(const NavigationRules& rules, const FirstQuestion& question) {
  auto url = weburl::parse(question.url);
  if (!url) return FirstAnswer::cancel;
  if (question.program_load) return FirstAnswer::go_on;
  if (is_local_url(rules, *url)) {
    auto top = weburl::parse(question.top_document_url);
    return top && is_local_url(rules, *top) ? FirstAnswer::go_on : FirstAnswer::cancel;
  }
  // No frame loads any other scheme, and the top frame only the window's own origins.
  if (!frame_may_load(question.url) && !is_home(rules, question.url)) return FirstAnswer::cancel;
  if (question.link_or_form && url->scheme() == "about") return FirstAnswer::cancel;
  if (!question.top_press || question.redirect) return FirstAnswer::go_on;
  TopNavigationRequest top;
  top.url = question.url;
  top.user_initiated = question.user_initiated;
  top.initiator = Initiator::top_document;
  switch (decide_top_navigation(rules, top)) {
    case TopNavigation::allow:
      return FirstAnswer::go_on;
    case TopNavigation::open_outside:
      return FirstAnswer::open_outside;
    case TopNavigation::cancel:
      break;
  }
  return FirstAnswer::cancel;
}

bool frame_may_load(std::string_view text) {
  auto url = weburl::parse(text);
  if (!url) return false;
  const std::string_view scheme = url->scheme();
  return scheme == "http" || scheme == "https" || scheme == "data" || scheme == "blob" || scheme == "about";
}

bool NewWindowLimiter::may_open(std::string_view text, bool user_initiated, std::int64_t now_ms) {
  if (!user_initiated) return false;
  auto url = weburl::parse(text);
  if (!url || !(is_web(*url) || url->scheme() == "mailto")) return false;
  if (last_ms_ >= 0 && now_ms - last_ms_ < 1000) return false;
  last_ms_ = now_ms;
  return true;
}

bool may_enter_fullscreen(const NavigationRules& rules, std::string_view top_document_url,
                          std::int64_t ms_since_press) {
  return ms_since_press >= 0 && ms_since_press <= kFullscreenPressWindowMs &&
         is_home(rules, top_document_url);
}

PermissionAnswer decide_permission(const NavigationRules& rules, PermissionKind kind, std::string_view origin,
                                   bool loading) {
  if (loading || origin.empty() || origin == "null") return PermissionAnswer::deny;
  switch (kind) {
    case PermissionKind::notifications:
      // Notifications from the window's own page (the service) are expected of a chat client.
      return !rules.home_origin.empty() && origin == rules.home_origin ? PermissionAnswer::allow
                                                                       : PermissionAnswer::deny;
    case PermissionKind::multiple_downloads:
      // So is saving several attachments in a row; any other page gets the engine's own question
      // to the user, as a browser would ask.
      return !rules.home_origin.empty() && origin == rules.home_origin ? PermissionAnswer::allow
                                                                       : PermissionAnswer::engine_asks;
    case PermissionKind::microphone:
    case PermissionKind::camera:
      // The user decides, once per origin and run, for the window's own page; a foreign document
      // (a sign-in page on the way back to the service) has no use for them.
      return !rules.home_origin.empty() && origin == rules.home_origin ? PermissionAnswer::ask_user
                                                                       : PermissionAnswer::deny;
    case PermissionKind::other:
      break;
  }
  return PermissionAnswer::deny;
}

PermissionAnswer decide_permission_of(const NavigationRules& rules, PermissionKind kind,
                                      std::optional<std::string_view> asker_origin, bool loading) {
  if (!asker_origin) return PermissionAnswer::deny;
  return decide_permission(rules, kind, *asker_origin, loading);
}

std::optional<bool> PermissionAnswers::recall(std::string_view origin) const {
  auto found = answers_.find(origin);
  if (found == answers_.end()) return std::nullopt;
  return found->second;
}

void PermissionAnswers::remember(std::string_view origin, bool allow) {
  if (origin.empty() || origin == "null") return;  // an opaque origin is no one to remember
  answers_.insert_or_assign(std::string(origin), allow);
}

}  // namespace shell::detail
