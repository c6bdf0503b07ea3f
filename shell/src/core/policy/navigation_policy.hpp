// core/policy/: what a page may do, decided once for every backend: navigation and permissions,
// new windows, downloads and their names, the context menu, notifications, the origin strip, load
// failures and the program's own page, the unread count.
//
// Where a window's pages may go, what opens outside the program, and what a page's permission
// request gets: the platform-neutral decisions. Each backend translates its engine's events into
// these questions and carries out the answers; nothing here knows an engine.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace shell::detail {

// The origins a window's top-level frame may show: the page the window was made for (its
// origin, serialised; empty when it shows embedded files) and the shell's own local origin as
// this platform serves it (scheme and host: "shell://localhost" or "https://shell.localhost").
struct NavigationRules {
  std::string home_origin;
  std::string local_scheme;
  std::string local_host;
};

enum class TopNavigation {
  allow,         // the window goes there
  open_outside,  // the system's default handler opens it; the window stays where it is
  cancel,        // nothing happens (one log line)
};

// Who started a top-level load, as far as the engine tells.
enum class Initiator {
  top_document,    // the top document, or a document of its origin (which can script it anyway)
  program,         // the program itself: its start page, the way back, a reload, a retry
  other_document,  // a document of another origin: a subframe
  unknown,         // nothing tells (no Referer, no fetch metadata: a target outside http and https)
};

// Who started a top-level load, from what its first request carries: the Referer (may be left out
// by the starter's referrer policy) and the engine's Sec-Fetch-Site (computed from the starter's
// origin, whatever that policy says; none for addresses outside http and https), compared with
// the document committed in the top frame when it started. "none" (no document started it) is not
// taken to mean the program: the backend knows its own loads.
Initiator initiator_of(std::string_view top_document_url, std::string_view target_url,
                       std::string_view referer, std::string_view fetch_site);

struct TopNavigationRequest {
  std::string_view url;
  bool user_initiated = false;
  // A server redirect of a load in progress, and whether that load began on an allowed document
  // (the home or local origin, or a sign-in page that such a redirect led to).
  bool redirect = false;
  bool load_began_allowed = false;
  // The origin of a foreign document the window shows because a sign-in redirect led there
  // (empty when none): its own pages may follow one another.
  std::string_view sign_in_origin;
  // Who started the load. A frame never decides where the window goes: a load another document
  // (or an unknown one) started goes on only after the user pressed in it, and only to the home or
  // local origin.
  Initiator initiator = Initiator::top_document;
};

// Whether `url` is of the home origin (the window's service; never when it has none).
bool is_home(const NavigationRules& rules, std::string_view url);
// Whether `url` is of the home or local origin.
bool is_home_or_local(const NavigationRules& rules, std::string_view url);
TopNavigation decide_top_navigation(const NavigationRules& rules, const TopNavigationRequest& request);

// The engine's first question about a navigation, before any request of it leaves and before the
// engine stops the loads of the document it would replace. The engine asks it for every frame
// alike and does not say which frame; what the program knows for certain comes with it.
struct FirstQuestion {
  std::string_view url;
  // The document committed in the top frame (empty before the first commit).
  std::string_view top_document_url;
  bool user_initiated = false;
  bool redirect = false;
  // The program's own load of the top frame (its start, the offline page, a retry, the way back).
  bool program_load = false;
  // The program itself saw the user activate, in the top document, the link or form that leads
  // here (a trusted press, which no page can make): the navigation is the top frame's, by its own
  // document. Without it the question may be any frame's.
  bool top_press = false;
  // A link or a form leads there (the engine's navigation type), in whichever frame.
  bool link_or_form = false;
};

enum class FirstAnswer {
  go_on,         // the engine goes on (a top-level document is judged again at its response)
  open_outside,  // refused here, and the system's default handler opens the address
  cancel,        // refused here (one log line)
};

// The local origin is the program's alone: only its own loads go there, or a page of its own files
// going to another of them; any other document's navigation there is refused, whichever frame
// asks, since no frame may load it either. A press the program saw in the top document is judged
// by the top-level rules at once, so what they send outside or cancel never sends a request. An
// about: address that a link or form leads to is refused in any frame: no frame needs one, and the
// top frame would commit it at once, with no response to judge.
FirstAnswer decide_first_question(const NavigationRules& rules, const FirstQuestion& question);

// Whether `url` is of the local origin.
bool is_local(const NavigationRules& rules, std::string_view url);

// Addresses whose documents no server answers (about:, data:, blob:): never the window's top
// document by any document's act, since they never reach the response the top-level rules read.
bool is_serverless(std::string_view url);

// Subframes may load http, https, data, blob and about addresses, nothing else.
bool frame_may_load(std::string_view url);

// A page's request for a new window: only a user-initiated one to an http, https or mailto
// address opens (outside, in the system's default handler), at most one a second.
class NewWindowLimiter {
 public:
  bool may_open(std::string_view url, bool user_initiated, std::int64_t now_ms);

 private:
  std::int64_t last_ms_ = -1;
};

// A page's request to fill the screen: only the home origin's top document, and only right after
// the user pressed in the window (`ms_since_press`: how long ago; negative when never). Anything
// else could paint a fake lock screen or system dialog over the whole screen.
inline constexpr std::int64_t kFullscreenPressWindowMs = 1000;
bool may_enter_fullscreen(const NavigationRules& rules, std::string_view top_document_url,
                          std::int64_t ms_since_press);

enum class PermissionKind { notifications, microphone, camera, multiple_downloads, other };
// `engine_asks`: the engine's own question decides (only where the engine has one: WebView2 asks
// the user before a page of another origin saves several files in a row).
enum class PermissionAnswer { allow, deny, ask_user, engine_asks };

// A permission request of a document of `origin` (serialised, "null" for opaque). `loading`: a new
// top-level document is on its way and not yet committed, so the asker may be leaving; refuse.
PermissionAnswer decide_permission(const NavigationRules& rules, PermissionKind kind, std::string_view origin,
                                   bool loading);
// The same for a request whose asker the engine may not name: `asker_origin` is the origin of the
// document that asks when the program knows it, nullopt when it cannot tell (a frame of any origin
// may be asking). What cannot be attributed is refused, never judged as the top document's.
PermissionAnswer decide_permission_of(const NavigationRules& rules, PermissionKind kind,
                                      std::optional<std::string_view> asker_origin, bool loading);

// The user's answers about microphone and camera for this run, each for the one origin it was
// given to: an answer never covers another origin.
class PermissionAnswers {
 public:
  [[nodiscard]] std::optional<bool> recall(std::string_view origin) const;
  void remember(std::string_view origin, bool allow);

 private:
  std::map<std::string, bool, std::less<>> answers_;
};

}  // namespace shell::detail
