/*
 * Learns from scripts in the window's top frame when its page is about to raise a dialog or a
 * print request, so that the shell can tell such a request from a frame's. The constructor injects
 * one script into the isolated world and one into the page's own, and listens for messages from
 * the isolated one. Each committed document gets a fresh key, and a message without the current
 * key is dropped. Accepted messages begin or end a claim of one kind, and a begin also records how
 * long ago the last press was.
 */
#include "platform/gtk/wkg_asker.hpp"

#include <charconv>
#include <string_view>

#include "core/policy/origin_strip.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/gtk/wkg_view_key.hpp"

namespace shell::platform::gtk {

extern const std::string_view kAskerPage;      // wkg_asker_page.js
extern const std::string_view kAskerIsolated;  // wkg_asker.js

namespace {

// The isolated world of the transport (wkg.transport.cpp): the shell's one world in the top frame.
constexpr const char* kWorld = "shell-bridge";
constexpr const char* kHandler = "shellAsks";

// A null world puts the script into the page's own world. The manager keeps its own reference to
// the script, so ours is dropped at the end.
void add_script(WebKitUserContentManager* content, const std::string& source, const char* world) {
  WebKitUserScript* script =
      world != nullptr
          ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr,
                                             nullptr)
          : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

WkgAsker::WkgAsker(WebKitWebView* view, const detail::NavigationRules& rules)
    : view_(view),
      content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view)))) {
  WebKitUserContentManager* content = content_;
  since_press_.fill(-1);
  add_script(content, detail::only_in_own_origins(rules, std::string(kAskerIsolated)), kWorld);
  add_script(content, detail::only_in_own_origins(rules, std::string(kAskerPage)), nullptr);
  // Connected before the handler is registered, so that no early message is lost. The detail after
  // the colons must stay equal to kHandler.
  g_signal_connect(content, "script-message-received::shellAsks", G_CALLBACK(&WkgAsker::on_message), this);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kHandler, kWorld);
}

WkgAsker::~WkgAsker() {
  g_signal_handlers_disconnect_by_data(content_, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content_, kHandler, kWorld);
  g_object_unref(content_);
}

// Claims and press times of the old document must not count for the new one, and the new key shuts
// out its late messages.
void WkgAsker::document_committed() {
  claims_.reset();
  since_press_.fill(-1);
  key_ = draw_view_key();
  give_view_key(view_, kWorld, "__shellSetAskKey", "__shellAskKey", key_);
}

void WkgAsker::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<WkgAsker*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  char* chars = jsc_value_to_string(value);
  const std::string text = chars;
  g_free(chars);
  // "<key> begin <kind> <ms since press>" or "<key> end <kind>".
  std::string_view said(text);
  const auto keyed = said.find(' ');
  if (keyed == std::string_view::npos || !detail::same_key(said.substr(0, keyed), self->key_)) return;
  said.remove_prefix(keyed + 1);
  const auto first = said.find(' ');
  if (first == std::string_view::npos) return;
  const std::string_view phase = said.substr(0, first);
  std::string_view rest = said.substr(first + 1);
  // An end message has no third word: second is then npos and word takes all of rest.
  const auto second = rest.find(' ');
  const std::string_view word = rest.substr(0, second);
  detail::AskKind kind{};
  if (!detail::parse_ask_kind(word, kind)) return;
  if (phase == "end") {
    self->claims_.end(kind);
  } else if (phase == "begin" && second != std::string_view::npos) {
    const std::string_view number = rest.substr(second + 1);
    std::int64_t ago = -1;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), ago);
    // A number must be used up whole: "120" gives 120, while "12x" or an empty text gives -1, the
    // value the array is reset to.
    if (error != std::errc() || end != number.data() + number.size()) ago = -1;
    self->claims_.begin(kind);
    self->since_press_[static_cast<std::size_t>(kind)] = ago;
  }
}

}  // namespace shell::platform::gtk
