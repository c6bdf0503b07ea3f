// What the engine is told when the window leaves the screen (minimised) or comes back: whether its
// web view is visible and, where the runtime has the later web view interface that takes it, the
// memory the engine aims to use for it (low while minimised, normal again once shown). Not for the
// window's own state, which the window file keeps.
#pragma once

#include "platform/win32/wv2_com.hpp"

namespace shell::platform::win32 {

// Tells `controller` whether its page is on screen, and `view` (may be null) the memory target
// that goes with that when it answers ICoreWebView2_19. Leaving the screen, the page is hidden
// first and its memory lowered after; coming back, the memory is raised before it shows.
void tell_presence(wv2::ICoreWebView2Controller* controller, wv2::ICoreWebView2* view, bool shown);

}  // namespace shell::platform::win32
