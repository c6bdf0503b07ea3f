// A count on the window's taskbar button: a small overlay icon drawn at run time (a red disc with
// the count, "9+" above nine), none at 0; and a flash of the button to ask for attention.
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

  void show(HWND window, int count);
  // Flashes the taskbar button until the window comes to the foreground.
  static void flash(HWND window);

 private:
  ITaskbarList3* taskbar_ = nullptr;
  HICON icon_ = nullptr;  // the overlay now shown
  int count_ = 0;
};

}  // namespace shell::platform::win32
