// A press on a bar the program draws above the page (the origin strip, the program's own title bar)
// acts as on the window's caption: a drag moves the window, a double click maximises or restores it.
#pragma once

#include <gtk/gtk.h>

namespace shell::platform::gtk {

inline gboolean press_as_caption(GtkWidget* widget, GdkEventButton* event) {
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  auto* window = GTK_WINDOW(gtk_widget_get_toplevel(widget));
  if (event->type == GDK_2BUTTON_PRESS) {
    if (gtk_window_is_maximized(window)) {
      gtk_window_unmaximize(window);
    } else {
      gtk_window_maximize(window);
    }
    return TRUE;
  }
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  gtk_window_begin_move_drag(window, static_cast<int>(event->button), static_cast<int>(event->x_root),
                             static_cast<int>(event->y_root), event->time);
  return TRUE;
}

}  // namespace shell::platform::gtk
