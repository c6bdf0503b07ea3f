// shell/window.hpp: handles on a top-level window and on its web view.
//
// For: the operations an application asks of a window or web view. Every method is thread-safe:
// on the event-loop thread it is carried out at once; from another thread it is posted to the
// loop (fire-and-forget: success means "posted"), except is_maximized, which waits for the loop's
// answer. close() is always posted, even on the loop thread. Handles are cheap to copy; an
// operation on a window that is gone reports an error.
#pragma once

#include <memory>
#include <string>

#include "shell/error.hpp"
#include "weburl/url.hpp"

namespace shell {

namespace detail {
struct WindowState;
struct WebViewState;
}  // namespace detail

class Window;

class WebView {
 public:
  explicit WebView(std::shared_ptr<detail::WebViewState> state) : state_(std::move(state)) {}

  [[nodiscard]] const std::string& label() const;
  Result<> navigate(const weburl::Url& url) const;
  // The window this web view was created with as one window-with-web-view unit; an error when it
  // has none (or it is gone).
  [[nodiscard]] Result<Window> window() const;

  [[nodiscard]] const std::shared_ptr<detail::WebViewState>& state() const { return state_; }

 private:
  std::shared_ptr<detail::WebViewState> state_;
};

class Window {
 public:
  explicit Window(std::shared_ptr<detail::WindowState> state) : state_(std::move(state)) {}

  [[nodiscard]] const std::string& label() const;
  [[nodiscard]] WebView webview() const;

  Result<> minimize() const;
  Result<> maximize() const;
  Result<> unmaximize() const;
  [[nodiscard]] Result<bool> is_maximized() const;
  Result<> close() const;
  Result<> start_dragging() const;
  Result<> set_decorations(bool decorations) const;

  [[nodiscard]] const std::shared_ptr<detail::WindowState>& state() const { return state_; }

 private:
  std::shared_ptr<detail::WindowState> state_;
};

}  // namespace shell
