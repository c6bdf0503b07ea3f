/*
 * Decides whether a request for a new window becomes a popup, a hidden reserved popup, a page in
 * the system's handler or nothing, and gives the popup its rectangle. Features, read directly or
 * rebuilt by reported_features, go through asks_for_popup, and the caller passes that answer to
 * decide_new_window. The functions keep no state: the popup count, the clock and the limiter come
 * from the caller.
 */
#include "core/policy/new_window_policy.hpp"

#include <algorithm>

#include "weburl/url.hpp"

namespace shell::detail {
namespace {

bool is_blank(std::string_view url) {
  return url.empty() || url == "about:blank";
}

bool is_https(std::string_view text) {
  auto url = weburl::parse(text);
  return url && url->scheme() == "https" && !url->hostname().empty();
}

}  // namespace

bool asks_for_popup(const RequestedFeatures& f) {
  if (f.popup || f.width || f.height) return true;
  return !(f.toolbar && f.location_bar) || !f.menu_bar || !f.status_bar || !f.scrollbars || !f.resizable;
}

RequestedFeatures reported_features(const ReportedWindow& r) {
  RequestedFeatures features;
  if (!r.keeps_opener || r.width <= 0 || r.height <= 0) return features;
  // From a 1200 × 800 opener, a reported 500 × 600 counts as a popup; 1200 × 800 leaves the
  // defaults, a tab.
  if (r.width == r.opener_width && r.height == r.opener_height) return features;
  features.width = r.width;
  features.height = r.height;
  return features;
}

NewWindow decide_new_window(const NavigationRules& rules, const NewWindowRequest& request,
                            NewWindowLimiter& limiter, std::int64_t now_ms) {
  if (!request.user_gesture) return NewWindow::refuse;
  const bool own_opener = !request.opener_url.empty() && is_home_or_local(rules, request.opener_url);
  // An asker that cannot be told matters only with a blank address; with an https one the request
  // falls through to the limiter.
  const bool unknown_opener = request.opener_url.empty() && is_blank(request.url);
  if (request.popup_features &&
      ((own_opener && (is_blank(request.url) || is_https(request.url))) || unknown_opener)) {
    if (!own_opener) return NewWindow::reserve;
    // At the limit the request ends here, without falling back to the system's handler or using up
    // the limiter's turn.
    return request.popups_open >= kMaxPopups ? NewWindow::refuse : NewWindow::popup;
  }
  return limiter.may_open(request.url, request.user_gesture, now_ms) ? NewWindow::open_outside
                                                                     : NewWindow::refuse;
}

bool reserved_popup_may_show(const NavigationRules& rules, std::string_view sender_url,
                             std::size_t popups_open) {
  return popups_open < kMaxPopups && !sender_url.empty() && is_home_or_local(rules, sender_url);
}

bool popup_may_navigate(std::string_view url) {
  return url == "about:blank" || is_https(url);
}

PopupRect place_popup(const PopupRect& opener, std::optional<int> width, std::optional<int> height,
                      const PopupRect& work_area) {
  constexpr int kSmallest = 200;
  PopupRect out;
  out.width = std::clamp(width.value_or(kPopupWidth), kSmallest, kPopupMaxWidth);
  out.height = std::clamp(height.value_or(kPopupHeight), kSmallest, kPopupMaxHeight);
  if (work_area.width > 0 && work_area.height > 0) {
    // The work area wins over kSmallest. Cutting before placing also keeps the upper bounds of the
    // later clamps from dropping below the lower ones, which std::clamp requires.
    out.width = std::min(out.width, work_area.width);
    out.height = std::min(out.height, work_area.height);
  }
  // An opener at x 100, 1000 wide, puts a 500 wide popup at 350.
  out.x = opener.x + (opener.width - out.width) / 2;
  out.y = opener.y + (opener.height - out.height) / 2;
  if (work_area.width > 0 && work_area.height > 0) {
    out.x = std::clamp(out.x, work_area.x, work_area.x + work_area.width - out.width);
    out.y = std::clamp(out.y, work_area.y, work_area.y + work_area.height - out.height);
  }
  return out;
}

}  // namespace shell::detail
