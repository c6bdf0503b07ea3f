// One top-level Win32 window whose client area is one WebView2 web view. Without decorations the
// caption is removed through WM_NCCALCSIZE while the thick frame and caption styles stay, so the
// system's snapping and minimise animation keep working; the system's sizing frame stays beside
// and below the page (win32_frame_band.hpp), and a thin strip window above the web view along the
// top passes hit tests through to the frame, which answers with the top edge's codes.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/backend.hpp"
#include "platform/win32/win32_frame_band.hpp"
#include "platform/win32/win32_window_icons.hpp"
#include "platform/win32/wv2_webview.hpp"

namespace shell::platform::win32 {

class Win32Window final : public NativeWindow {
 public:
  static Result<std::unique_ptr<NativeWindow>> create(const WindowSpec& spec, WindowEvents& events,
                                                      Backend& backend);
  // The native window alone, hidden, without its web view (create() adds the web view and shows
  // it). Tests use it to check the frame where no web view runtime is installed.
  static Result<std::unique_ptr<Win32Window>> create_frame(const WindowSpec& spec, WindowEvents& events);
  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  [[nodiscard]] HWND top_edge() const { return top_edge_; }
  static void register_classes();
  ~Win32Window() override;

  Result<> minimize() override;
  Result<> maximize() override;
  Result<> unmaximize() override;
  Result<bool> is_maximized() override;
  Result<> start_dragging() override;
  Result<> set_decorations(bool decorations) override;
  Result<> navigate(const weburl::Url& url) override;
  Result<WindowSnapshot> snapshot() override;
  Result<Monitors> monitors() override;
  Result<std::pair<double, double>> cursor_position() override;
  Result<> toggle_devtools() override;
  Result<> post_message(std::string json) override;
  Result<> set_app_badge(const detail::AppBadge& badge) override;

  // The hit-test code for a point (screen coordinates) of a window without decorations.
  [[nodiscard]] LRESULT frameless_hit_test(POINT screen) const;

 private:
  Win32Window(WindowEvents& events, const WindowConfig& config) : events_(&events), config_(config) {}
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK top_edge_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void layout();
  [[nodiscard]] double scale() const;
  [[nodiscard]] FrameBand band() const;
  // Without decorations, resizable and not maximised: the band sizes the window.
  [[nodiscard]] bool sized_by_band() const;

  WindowEvents* events_;
  WindowConfig config_;
  HWND hwnd_ = nullptr;
  std::unique_ptr<WindowIcons> icons_;  // the program's, at the window's DPI
  HWND top_edge_ = nullptr;  // the strip along the page's top
  bool decorated_ = true;
  bool minimized_ = false;  // the last size change minimised the window
  std::unique_ptr<WebViewHost> web_;
};

}  // namespace shell::platform::win32
