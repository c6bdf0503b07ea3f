// One balloon of the system's notification area at a time, for a notification the program shows
// itself: a plain-text title and body beside an icon of the program's own, which is in the
// notification area only while a balloon of ours is showing. The system's word of what became of
// the balloon (clicked; timed out or dismissed) comes to a hidden window of this module and is
// passed on once. Not for what the balloon stands for (the page's notification), which the caller
// keeps.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace shell::platform::win32 {

// The window that hears from the notification area, and the message it is told with.
inline constexpr wchar_t kNotificationAreaWindowClass[] = L"ShellNotificationArea";
inline constexpr UINT kNotificationAreaMessage = WM_APP + 7;

// `text` cut to fit a field of `capacity` UTF-16 units with its terminating zero, never between the
// two halves of a surrogate pair.
std::wstring fit_balloon_field(std::wstring_view text, std::size_t capacity);

class NotificationBalloon {
 public:
  enum class Outcome { clicked, closed };
  using Ended = std::function<void(Outcome)>;

  // `icon` (not owned, must outlive this) shows in the notification area, `tip` on it.
  NotificationBalloon(HICON icon, std::wstring tip);
  ~NotificationBalloon();
  NotificationBalloon(const NotificationBalloon&) = delete;
  NotificationBalloon& operator=(const NotificationBalloon&) = delete;

  // Shows a balloon, in place of the one showing (which goes without `ended` being called).
  // `ended` is called once, when the user clicks it or it goes by itself. False when the
  // notification area refused it: nothing is shown then, and the one showing before stays.
  bool show(std::wstring_view title, std::wstring_view body, Ended ended);
  // The balloon showing goes, with its icon; its `ended` is not called.
  void remove();
  [[nodiscard]] bool showing() const { return id_ != 0; }

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void told(UINT event, UINT id);
  void delete_icon(UINT id);

  HWND window_ = nullptr;
  HICON icon_;
  std::wstring tip_;
  UINT id_ = 0;       // the icon of the balloon showing; each balloon gets an icon of its own
  UINT last_id_ = 0;  // the last icon given out: 1, 2, ... in the order the balloons are shown
  Ended ended_;
};

}  // namespace shell::platform::win32
