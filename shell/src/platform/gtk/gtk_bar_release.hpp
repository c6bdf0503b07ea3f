// The bars the program draws above the page (the origin strip, the program's own title bar) are an
// event box, held by the bar's object, around one row of widgets whose signals carry that object
// as their data. Letting go of a bar is the same for each.
#pragma once

#include <gtk/gtk.h>

namespace shell::platform::gtk {

// Disconnects every handler of `owner` from the bar `box` and from the widgets of its row, then
// drops the reference held on `box`.
inline void release_bar(GtkWidget* box, gpointer owner) {
  g_signal_handlers_disconnect_by_data(box, owner);
  GtkWidget* row = gtk_bin_get_child(GTK_BIN(box));
  if (row != nullptr) {
    gtk_container_foreach(
        GTK_CONTAINER(row),
        [](GtkWidget* child, gpointer data) { g_signal_handlers_disconnect_by_data(child, data); }, owner);
  }
  g_object_unref(box);
}

}  // namespace shell::platform::gtk
