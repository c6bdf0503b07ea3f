// The program's entry in docks and panels (the launcher-entry API they read on the session bus): a
// count badge, a progress bar and the urgent mark on the program's icon. The entry is the desktop file named by the
// program's identifier. Docks that start later ask for the current state with `Query`.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

namespace shell::platform::gtk {

class LauncherEntry {
 public:
  explicit LauncherEntry(const std::string& desktop_entry);
  ~LauncherEntry();
  LauncherEntry(const LauncherEntry&) = delete;
  LauncherEntry& operator=(const LauncherEntry&) = delete;

  // The badge: hidden at 0.
  void set_count(int count);
  // The progress bar, from 0 to 1; none hides it.
  void set_progress(std::optional<double> progress);
  // Whether the entry asks for the user's attention (docks mark it; on Wayland the one way a
  // program's entry can ask, where the compositor has no activation protocol).
  void set_urgent(bool urgent);

 private:
  GVariant* properties() const;
  void send();

  std::string uri_;
  std::string path_;
  GDBusConnection* bus_ = nullptr;
  guint registration_ = 0;
  int count_ = 0;
  std::optional<double> progress_;
  bool urgent_ = false;
};

}  // namespace shell::platform::gtk
