/*
 * Shows a bar above the page that names the origin of a foreign document. The owner calls
 * committed() with the URL of each new document; the core policy then gives either a text, which
 * is put in the label and shown, or nothing, which hides the bar. The widgets are built once, and
 * later commits change only the label and the visibility of the outer box. A back button exists
 * only when a label for it was given, and it runs the owner's callback.
 */
#include "core/policy/origin_strip.hpp"
#include "core/log/page_log.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/gtk/gtk_bar_release.hpp"
#include "platform/gtk/gtk_caption_press.hpp"
#include "platform/gtk/gtk_origin_strip.hpp"

namespace shell::platform::gtk {

GtkOriginStrip::GtkOriginStrip(detail::NavigationRules rules, std::string back_label,
                               std::function<void()> back)
    : rules_(std::move(rules)), back_label_(back_label), back_(std::move(back)) {
  box_ = gtk_event_box_new();
  // Sinks the floating reference, so this object owns one of its own besides the one a container
  // takes when the box is packed.
  g_object_ref_sink(box_);
  gtk_widget_set_name(box_, "shell-origin-strip");
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(row), 6);
  GtkWidget* icon = gtk_image_new_from_icon_name("dialog-information-symbolic", GTK_ICON_SIZE_MENU);
  label_ = gtk_label_new("");
  gtk_label_set_ellipsize(GTK_LABEL(label_), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_xalign(GTK_LABEL(label_), 0.0F);
  gtk_label_set_selectable(GTK_LABEL(label_), FALSE);
  gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), label_, TRUE, TRUE, 0);
  if (!back_label.empty()) {
    GtkWidget* button = gtk_button_new_with_label(back_label.c_str());
    gtk_widget_set_name(button, "shell-origin-strip-back");
    g_signal_connect(button, "clicked", G_CALLBACK(&GtkOriginStrip::on_back), this);
    gtk_box_pack_end(GTK_BOX(row), button, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(box_), row);
  gtk_widget_show_all(row);
  // Without this, a show_all on the whole window would reveal the strip before any URL was
  // committed.
  gtk_widget_set_no_show_all(box_, TRUE);  // shown only for a foreign document
  gtk_widget_hide(box_);
  act_as_caption(box_);
}

GtkOriginStrip::~GtkOriginStrip() {
  release_bar(box_, this);
}

void GtkOriginStrip::committed(const std::string& url) {
  auto text = detail::origin_strip_text(rules_, url);
  // The label keeps its former text when the strip hides, so text() does not tell whether anything
  // is on screen; shown() does.
  if (!text) {
    gtk_widget_hide(box_);
    return;
  }
  const std::string label = detail::origin_strip_label(*text);
  gtk_label_set_text(GTK_LABEL(label_), label.c_str());
  gtk_widget_show(box_);
  detail::page_log("shell: the window shows a page of another origin (" + detail::escape_for_log(label) +
                   "); the program's strip says so" +
                   (back_label_.empty() ? "" : " and offers \"" + back_label_ + "\""));
}

bool GtkOriginStrip::shown() const {
  return gtk_widget_get_visible(box_) != FALSE;
}

std::string GtkOriginStrip::text() const {
  return gtk_label_get_text(GTK_LABEL(label_));
}

void GtkOriginStrip::on_back(GtkButton*, gpointer data) {
  auto* self = static_cast<GtkOriginStrip*>(data);
  if (self->back_) self->back_();
}


}  // namespace shell::platform::gtk
