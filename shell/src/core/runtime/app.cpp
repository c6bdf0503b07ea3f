/*
 * Forwards the public application and window-building calls to the runtime. Builder setters only
 * store options; nothing reaches the runtime until build() hands them over together.
 */
#include "shell/app.hpp"

#include "core/runtime/runtime.hpp"

namespace shell {

WindowBuilder& WindowBuilder::add_initialization_script(std::string source, bool top_frame_only) {
  scripts_.push_back({std::move(source), top_frame_only});
  return *this;
}

WindowBuilder& WindowBuilder::fallback_page(std::string html) {
  fallback_page_ = std::move(html);
  return *this;
}

WindowBuilder& WindowBuilder::default_background(Rgba colour) {
  // A colour already in the window's record wins. This one only fills a gap, so a second call
  // changes nothing.
  if (!config_.background_color) config_.background_color = colour;
  return *this;
}

WindowBuilder& WindowBuilder::own_title_bar(OwnTitleBar bar) {
  title_bar_ = std::move(bar);
  return *this;
}

Result<Window> WindowBuilder::build() {
  return runtime_->build_window(config_, scripts_, fallback_page_, title_bar_);
}

const Config& App::config() const {
  return runtime_->context().config;
}

Result<WindowBuilder> App::window_builder(const WindowConfig& record) const {
  if (record.label.empty()) return fail("a window label must not be empty");
  return WindowBuilder(*runtime_, record);
}

std::vector<Window> App::windows() const {
  return runtime_->windows();
}

}  // namespace shell
