// A key for the window's own web view. A view related to the window's (a popup) runs the window's
// scripts, in the same script worlds, and posts to the same message handlers; a handler's message
// does not say which view sent it. So what the shell's scripts post carries a key that native code
// draws anew at each commit and gives to its own view's isolated world alone; a message without
// the current key came from elsewhere. The script there takes the key through a setter it defines
// (`setter`), or, when the key comes first, finds it in a global (`global`).
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace shell::platform::gtk {

// 16 bytes from the system's random source, as hex (safe inside a script's quotes).
std::string draw_view_key();

// Gives `key` to the document now committed in `view`'s isolated world `world`.
void give_view_key(WebKitWebView* view, const char* world, const char* setter, const char* global,
                   const std::string& key);

}  // namespace shell::platform::gtk
