// The program's dialogs are named by their titles, for the window list and for screen readers: a
// message dialog is otherwise exposed by its kind alone ("Question", "Error").
#pragma once

#include <gtk/gtk.h>

namespace shell::platform::gtk {

inline void name_dialog(GtkWidget* dialog, const char* title) {
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  atk_object_set_name(gtk_widget_get_accessible(dialog), title);
}

}  // namespace shell::platform::gtk
