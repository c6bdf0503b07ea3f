/*
 * Tells a web view whether it is on screen, by its visibility and, where the runtime offers it, a
 * memory target.
 */
#include "platform/win32/wv2_presence.hpp"

#include "platform/win32/wv2_handler.hpp"

namespace shell::platform::win32 {

using namespace wv2;

void tell_presence(ICoreWebView2Controller* controller, ICoreWebView2* view, bool shown) {
  if (controller == nullptr) return;
  // Feature-detected: an older runtime has no memory target, and gets only the visibility.
  ComPtr<ICoreWebView2_19> view19;
  if (view != nullptr &&
      FAILED(view->QueryInterface(kIidWebView19, reinterpret_cast<void**>(view19.put())))) {
    view19.reset();
  }
  const MemoryUsageTargetLevel level = shown ? kMemoryUsageTargetNormal : kMemoryUsageTargetLow;
  // Memory is raised to normal before the view shows and lowered only once it is hidden, so it is
  // not visible on the low target.
  if (shown && view19) view19->put_MemoryUsageTargetLevel(level);
  controller->put_IsVisible(shown ? TRUE : FALSE);
  if (!shown && view19) view19->put_MemoryUsageTargetLevel(level);
}

}  // namespace shell::platform::win32
