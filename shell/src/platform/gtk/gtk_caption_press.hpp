// A press on a bar the program draws above the page (the origin strip, the program's own title bar)
// acts as on the window's caption: a drag moves the window, a double click maximises or restores it.
// The move starts once the pointer has moved past the drag threshold, not at the press: a window
// manager that takes the pointer for a move at the first press keeps the second press of a double
// click to itself, so a maximised window could not be restored by one.
#pragma once

#include <gtk/gtk.h>

#include <cstdlib>

namespace shell::platform::gtk {

namespace caption_detail {

struct Press {
  bool pending = false;
  double x_root = 0;
  double y_root = 0;
};

inline gboolean on_press(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto* press = static_cast<Press*>(data);
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  if (event->type == GDK_2BUTTON_PRESS) {
    press->pending = false;
    auto* window = GTK_WINDOW(gtk_widget_get_toplevel(widget));
    if (gtk_window_is_maximized(window)) {
      gtk_window_unmaximize(window);
    } else {
      gtk_window_maximize(window);
    }
    return TRUE;
  }
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  *press = {true, event->x_root, event->y_root};
  return TRUE;
}

inline gboolean on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
  auto* press = static_cast<Press*>(data);
  if (!press->pending || (event->state & GDK_BUTTON1_MASK) == 0) {
    press->pending = false;
    return FALSE;
  }
  int threshold = 8;
  g_object_get(gtk_widget_get_settings(widget), "gtk-dnd-drag-threshold", &threshold, nullptr);
  if (std::abs(event->x_root - press->x_root) < threshold && std::abs(event->y_root - press->y_root) < threshold) {
    return TRUE;
  }
  press->pending = false;
  gtk_window_begin_move_drag(GTK_WINDOW(gtk_widget_get_toplevel(widget)), GDK_BUTTON_PRIMARY,
                             static_cast<int>(press->x_root), static_cast<int>(press->y_root), event->time);
  return TRUE;
}

inline gboolean on_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button == GDK_BUTTON_PRIMARY) static_cast<Press*>(data)->pending = false;
  return FALSE;
}

}  // namespace caption_detail

// Makes `box` (an event box) answer presses as the window's caption. Its state lives as long as the box.
inline void act_as_caption(GtkWidget* box) {
  auto* press = new caption_detail::Press;
  g_object_set_data_full(G_OBJECT(box), "shell-caption-press", press,
                         [](gpointer data) { delete static_cast<caption_detail::Press*>(data); });
  gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK);
  g_signal_connect(box, "button-press-event", G_CALLBACK(&caption_detail::on_press), press);
  g_signal_connect(box, "motion-notify-event", G_CALLBACK(&caption_detail::on_motion), press);
  g_signal_connect(box, "button-release-event", G_CALLBACK(&caption_detail::on_release), press);
}

}  // namespace shell::platform::gtk
