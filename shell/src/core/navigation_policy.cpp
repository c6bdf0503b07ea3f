#include "core/navigation_policy.hpp"

#include "weburl/url.hpp"

namespace shell::detail {
namespace {

bool is_web(const weburl::Url& url) {
  return url.scheme() == "http" || url.scheme() == "https";
}

bool is_local(const NavigationRules& rules, const weburl::Url& url) {
  return !rules.local_scheme.empty() && url.scheme() == rules.local_scheme &&
         url.hostname() == rules.local_host && url.port().empty();
}

}  // namespace

bool is_home_or_local(const NavigationRules& rules, std::string_view text) {
  auto url = weburl::parse(text);
  if (!url) return false;
  if (is_local(rules, *url)) return true;
  return !rules.home_origin.empty() && is_web(*url) && url->origin() == rules.home_origin;
}

TopNavigation decide_top_navigation(const NavigationRules& rules, const TopNavigationRequest& request) {
  auto url = weburl::parse(request.url);
  if (!url) return TopNavigation::cancel;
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
  if (ms_since_press < 0 || ms_since_press > kFullscreenPressWindowMs || rules.home_origin.empty())
    return false;
  auto url = weburl::parse(top_document_url);
  return url && is_web(*url) && url->origin() == rules.home_origin;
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

}  // namespace shell::detail
