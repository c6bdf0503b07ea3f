// A count on the window's taskbar button: a small overlay icon drawn at run time (a red disc with
// the count, "9+" above nine), none at 0; and a flash of the button to ask for attention.
//
// The taskbar takes overlays for a window only once it has made the window's button, which it
// tells the window with the message button_created_message(); it makes the button anew (and sends
// the message again) when the taskbar itself starts again. The count asked for before is kept and
// set on each new button. The icon is drawn at the small-icon size of the window's DPI.
#pragma once

#include <windows.h>

struct ITaskbarList3;

namespace shell::platform::win32 {

class TaskbarBadge {
 public:
  TaskbarBadge() = default;
  ~TaskbarBadge();
  TaskbarBadge(const TaskbarBadge&) = delete;
  TaskbarBadge& operator=(const TaskbarBadge&) = delete;

  // The taskbar's "button created" message (registered once per process; 0 if it could not be).
  static UINT button_created_message();
  // Lets that message reach `window` also when this process runs with more rights than the
  // taskbar's.
  static void accept_button_created(HWND window);
  // The small-icon size (pixels) at `dpi`; the system DPI's when the system cannot tell it for
  // another DPI or `dpi` is 0.
  static int icon_size(UINT dpi);

  // The count to show: set now if the window's button exists, else once it does.
  void show(HWND window, int count);
  // The window's button exists (anew): the count is set on it.
  void button_created(HWND window);
  // The window's DPI is now `dpi`: the icon is drawn again at its size.
  void dpi_changed(HWND window, UINT dpi);
  // Flashes the taskbar button until the window comes to the foreground.
  static void flash(HWND window);

 private:
  void apply(HWND window);  // sets count_ on the button

  ITaskbarList3* taskbar_ = nullptr;
  HICON icon_ = nullptr;  // the overlay now shown
  int count_ = 0;         // the count asked for
  bool button_ = false;   // the taskbar has made the window's button
  UINT dpi_ = 0;          // the window's DPI as last told; 0: read from the window
};

}  // namespace shell::platform::win32
