/*
 * Window and WebView are thin handles over shared state: most operations are wrapped in a small
 * lambda and handed to the Runtime, which runs it on the loop thread, the only one that may touch
 * the native window. Called from another thread, such an operation does not wait, so its result
 * cannot report how the native call went.
 */
#include "shell/window.hpp"

#include "core/runtime/runtime.hpp"

namespace shell {

const std::string& WebView::label() const { return state_->label; }

Result<Window> WebView::window() const {
  // The mutex guards the weak link while it is read; the shared pointer taken from it then keeps
  // the window state alive for the returned handle.
  std::lock_guard lock(state_->link_mutex);
  if (auto window = state_->window.lock()) return Window(window);
  return fail("web view `" + state_->label + "` is not the web view of a window created with it");
}

Result<> WebView::navigate(const weburl::Url& url) const {
  auto window = this->window();
  if (!window) return std::unexpected(window.error());
  // The URL is captured by copy because the lambda may run after this call has returned.
  return state_->runtime->on_window(window->state(),
                                    [url](platform::NativeWindow& native) { return native.navigate(url); });
}

const std::string& Window::label() const { return state_->label; }

WebView Window::webview() const { return WebView(state_->webview); }

Result<> Window::minimize() const {
  return state_->runtime->on_window(state_, [](platform::NativeWindow& w) { return w.minimize(); });
}

Result<> Window::maximize() const {
  return state_->runtime->on_window(state_, [](platform::NativeWindow& w) { return w.maximize(); });
}

Result<> Window::unmaximize() const {
  return state_->runtime->on_window(state_, [](platform::NativeWindow& w) { return w.unmaximize(); });
}

Result<bool> Window::is_maximized() const { return state_->runtime->query_maximized(state_); }

Result<> Window::close() const { return state_->runtime->request_close(state_); }

Result<> Window::start_dragging() const {
  return state_->runtime->on_window(state_, [](platform::NativeWindow& w) { return w.start_dragging(); });
}

Result<> Window::set_decorations(bool decorations) const {
  return state_->runtime->on_window(
      state_, [decorations](platform::NativeWindow& w) { return w.set_decorations(decorations); });
}

}  // namespace shell
