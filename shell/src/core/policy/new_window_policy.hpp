// What opens where when a page asks for a new window, and what such a window of the program (a
// popup) may do: the platform-neutral decisions. A popup is what a sign-in or "connect" flow of the
// window's own page needs: a framed window of the program that shares the profile, keeps
// `window.opener`, and has no bridge, no page scripts and no native command. Everything else that
// asks for a new window goes to the system's default handler, or nowhere. Each backend reads the
// request from its engine, asks here, and makes (or refuses) the window. Not for: the top frame's
// own navigations (navigation_policy.hpp), downloads (download_policy.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/policy/navigation_policy.hpp"

namespace shell::detail {

// At most this many popups are open at once; a request beyond is refused.
inline constexpr std::size_t kMaxPopups = 3;
// At most this many reserved popups (whose asker cannot be told yet) wait at once; they take no
// slot of kMaxPopups until they show.
inline constexpr std::size_t kMaxReservedPopups = 3;

// The window features a request asked for, as the engine parsed them (the `features` argument of
// `window.open`). A request without features has every bar visible and no size.
struct RequestedFeatures {
  std::optional<int> width;
  std::optional<int> height;
  bool popup = false;  // the "popup" feature itself
  bool toolbar = true;
  bool location_bar = true;
  bool menu_bar = true;
  bool status_bar = true;
  bool scrollbars = true;
  bool resizable = true;
};

// Whether the features ask for a popup (a small window of its own) rather than a tab: a size, the
// "popup" feature, or any bar turned off (which is what features such as "width=500" imply).
bool asks_for_popup(const RequestedFeatures& features);

// What an engine that tells a new window's features only through the new window it reports
// (WebKitGTK: the window properties of the new view, once it is ready to show) says of a request.
// That report cannot tell every request apart: a window.open without features, one with only the
// "popup" feature, "popup=no", "toolbar=yes" and a size equal to the opener's own all report the
// opener's size and the same bars, so only a size other than the opener's is known to be asked (the
// backend's page script gives a bare "popup" a size for this). A request with "noopener" has no
// opener to hand anything back to: the engine starts the new view's own navigation before it is
// ready, where a view with an opener waits for the opener to send it.
struct ReportedWindow {
  int width = 0;  // the size the engine reports for the new window (0 when it reports none)
  int height = 0;
  int opener_width = 0;  // the size of the window that asked
  int opener_height = 0;
  bool keeps_opener = true;  // false when the new view navigates on its own (noopener)
};

// The features such a report stands for: a size (and with it a popup, by asks_for_popup) when one
// other than the opener's is reported and the new window keeps its opener; none otherwise (a tab,
// which opens outside).
RequestedFeatures reported_features(const ReportedWindow& reported);

struct NewWindowRequest {
  std::string_view url;         // the address asked for; empty or "about:blank" when reserved first
  std::string_view opener_url;  // the address of the document that asks; empty when it cannot be told
  bool user_gesture = false;    // a user's press or key led to the request
  bool popup_features = false;  // asks_for_popup() of its features
  std::size_t popups_open = 0;  // the program's popups shown now (a reserved one takes no slot)
};

enum class NewWindow {
  popup,         // a popup window of the program
  reserve,       // a popup kept hidden until a document of the window's own origin gives it an address
  open_outside,  // the system's default handler opens `url`; no window of the program
  refuse,        // nothing opens (one log line)
};

// The rule. Nothing opens without a user's gesture. A document of the window's own origin (the
// service's or the local one; a same-origin frame counts, a foreign frame does not) that asks for a
// popup of an https address (or a blank one, to set later) gets a popup window, while fewer than
// kMaxPopups are open; more are refused. A request from any other document, or one without popup
// features, opens outside through `limiter` (http, https and mailto only, at most one a second).
// A popup's own requests are judged alike, by the document in the popup that makes them.
//
// A blank popup whose asker cannot be told (an engine names the asker by the request's Referer, and
// a blank address has no request) is reserved: made, but shown only when the first address it is
// sent to comes from a document of the window's own origin and a slot is free
// (reserved_popup_may_show). A reserved popup takes no slot, so that a document of another or of
// no known origin never keeps the service's own popups out; at most kMaxReservedPopups wait, the
// backend letting the oldest go for a new one.
NewWindow decide_new_window(const NavigationRules& rules, const NewWindowRequest& request,
                            NewWindowLimiter& limiter, std::int64_t now_ms);

// Whether a reserved popup may show, now that the document at `sender_url` (the sender of its first
// address, by that navigation's Referer; empty when it cannot be told) gives it one, with
// `popups_open` popups shown.
bool reserved_popup_may_show(const NavigationRules& rules, std::string_view sender_url,
                             std::size_t popups_open);

// How long a reserved popup waits for its address before it is dropped.
inline constexpr std::int64_t kReservedPopupWaitMs = 10'000;

// Where a popup's top frame may go: any https page, and the blank document it starts on. Nothing
// else, and no other scheme is handed to anything (a popup launches nothing outside by navigating).
bool popup_may_navigate(std::string_view url);

struct PopupRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PopupRect&, const PopupRect&) = default;
};

// The default size of a popup, in logical pixels, when the request names none, and the largest it
// gets whatever is asked (an engine may fill in the opener's own size for a bare "popup" feature).
inline constexpr int kPopupWidth = 500;
inline constexpr int kPopupHeight = 650;
inline constexpr int kPopupMaxWidth = 800;
inline constexpr int kPopupMaxHeight = 900;

// The rectangle of a new popup: the size asked for (kPopupWidth × kPopupHeight for what is not
// asked; at least 200 × 200, at most kPopupMaxWidth × kPopupMaxHeight), centred on the opener's
// window, and moved and cut to stay inside the work area of its monitor. All values in one unit
// (the caller's).
PopupRect place_popup(const PopupRect& opener, std::optional<int> width, std::optional<int> height,
                      const PopupRect& work_area);

}  // namespace shell::detail
