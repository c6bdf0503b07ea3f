// The program's own strip above the page: while the top frame shows a document of another origin
// than the window's own (a sign-in page, say), it names that origin and offers the way back. The
// page cannot draw over it or change what it says. It also moves the window (a press and drag on
// it), since the foreign page's header gets no window controls.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "core/policy/navigation_policy.hpp"

namespace shell::platform::gtk {

class GtkOriginStrip {
 public:
  // `back_label`: the button's text; `back`: what it does (load the window's own page). An empty
  // label makes a strip without the button (a popup's: it has nowhere to go back to).
  GtkOriginStrip(detail::NavigationRules rules, std::string back_label, std::function<void()> back);
  ~GtkOriginStrip();
  GtkOriginStrip(const GtkOriginStrip&) = delete;
  GtkOriginStrip& operator=(const GtkOriginStrip&) = delete;

  [[nodiscard]] GtkWidget* widget() const { return box_; }
  // Shows the strip for the document now committed in the top frame, or hides it.
  void committed(const std::string& url);
  [[nodiscard]] bool shown() const;
  [[nodiscard]] std::string text() const;

 private:
  static void on_back(GtkButton*, gpointer self);

  detail::NavigationRules rules_;
  std::string back_label_;
  std::function<void()> back_;
  GtkWidget* box_ = nullptr;  // an event box (presses move the window) around the row
  GtkWidget* label_ = nullptr;
};

}  // namespace shell::platform::gtk
