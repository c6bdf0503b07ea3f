// Hands an address to the system's default handler (the browser, the mail program), outside the
// engine's signal that asked for it: the launcher may take its time. The program started gets an
// activation token (gtk_activation.hpp). The caller has judged the address
// (core/policy/new_window_policy.hpp, core/policy/navigation_policy.hpp); a mail link is handed on
// with only what writes a message (core/policy/mailto.hpp).
#pragma once

#include <gio/gio.h>

#include <string>

#include "core/log/page_log.hpp"
#include "core/policy/mailto.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/gtk/gtk_activation.hpp"
#include "platform/backend.hpp"
#include "shell/log.hpp"

namespace shell::platform::gtk {

inline void open_in_default_handler(Backend& backend, const std::string& address) {
  const std::optional<std::string> handed_on = detail::address_to_hand_on(address);
  if (!handed_on) {
    detail::page_log("shell: did not open the mail link `" + detail::escape_for_log(address) +
                     "`: its address holds more than addresses");
    return;
  }
  backend.post([url = *handed_on] {
    std::string error;
    if (!launch_default_for_uri(url, error)) {
      log::write("warning: cannot open `" + detail::escape_for_log(url) + "`: " + error);
    }
  });
}

}  // namespace shell::platform::gtk
