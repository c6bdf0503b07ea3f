// The program's own title bar above the page: shown while the window's top document is one of its
// own origins that has no header of its own to carry the window controls (the application names
// that header by a selector), so that a frameless window can always be moved, maximised, minimised
// and closed. Platform-neutral: the state the backends feed and the texts both backends draw.
// Not for: drawing the bar, or the page's own controls (the application's title-bar script).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell::detail {

// Whether the bar shows, from what the backend learns about the top document. The header's
// presence comes from the shell's own script in the document: it is believed for this and nothing
// else (a page can only ever make the bar go away by showing the header it asks for).
class TitleBarState {
 public:
  // A new top-level document has committed; `own`: of the window's home or local origin.
  void committed(bool own);
  // The document (and what it loads) has finished loading, or failed to.
  void finished();
  // The document has been on its way for long enough without finishing: a page that never
  // finishes loading still ends with controls.
  void waited();
  // Whether the document now shows the header (reported at start and at every change).
  void header(bool present);
  // The window is in full screen (the page's video, say): nothing above the page then.
  void fullscreen(bool on);

  [[nodiscard]] bool shown() const;

 private:
  bool own_ = true;  // before the first commit the window shows nothing but its own start
  bool settled_ = false;
  std::optional<bool> header_;
  bool fullscreen_ = false;
};

// The middle control's name and tooltip: "Restore" while the window is maximised, "Maximize" otherwise.
std::string_view maximize_control_name(bool maximized);

// The shell's script for the top document of the window's own origins that reports whether an
// element matching `selector` is in it: at once, when the document is parsed and has loaded, and at
// every change of that answer. `post` is a JavaScript expression of a function taking true or false
// (the backend's channel to native code, out of the page's reach). The selector is put in as data.
std::string header_presence_script(std::string_view selector, std::string_view post);

}  // namespace shell::detail
