#include "core/policy/title_bar_policy.hpp"

#include <nlohmann/json.hpp>

namespace shell::detail {

void TitleBarState::committed(bool own) {
  own_ = own;
  settled_ = false;
  header_.reset();
}

void TitleBarState::finished() {
  settled_ = true;
}

void TitleBarState::waited() {
  settled_ = true;
}

void TitleBarState::header(bool present) {
  header_ = present;
}

void TitleBarState::fullscreen(bool on) {
  fullscreen_ = on;
}

bool TitleBarState::shown() const {
  // A document that has not reported its header yet counts as one without it once it has loaded:
  // a blank page, a page whose script never ran, or one served from the cache that never starts.
  return own_ && !fullscreen_ && settled_ && header_ != true;
}

std::string_view maximize_control_name(bool maximized) {
  return maximized ? "Restore" : "Maximize";
}

std::string header_presence_script(std::string_view selector, std::string_view post) {
  // The selector travels as a JSON string literal: data, never script. A selector that does not
  // parse finds nothing (querySelector throws; the answer is then "no header").
  const std::string quoted = nlohmann::json(std::string(selector)).dump();
  std::string out = "(function () {\n  var post = ";
  out += post;
  out += ";\n  var selector = " + quoted + ";\n";
  out += R"JS(  if (window !== window.top) return;
  var last = null;
  var pending = false;
  function present() {
    try { return document.querySelector(selector) !== null; } catch (error) { return false; }
  }
  function report(force) {
    pending = false;
    var now = present();
    if (!force && now === last) return;
    last = now;
    post(now);
  }
  // Changes are batched: one check per turn of the page's loop, however much the page changes.
  var observer = new MutationObserver(function () {
    if (pending) return;
    pending = true;
    setTimeout(function () { report(false); }, 0);
  });
  observer.observe(document, { childList: true, subtree: true, attributes: true });
  document.addEventListener('DOMContentLoaded', function () { report(true); });
  window.addEventListener('load', function () { report(true); });
})();
)JS";
  return out;
}

}  // namespace shell::detail
