// shell/invoke.hpp: one page call, as a command handler receives it.
//
// For: the command's name, the calling web view and its window, the payload, and the reply.
// A reply is given once; later replies are ignored. Replies are data: the value is JSON text that
// the page parses, never script that it runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/access.hpp"
#include "shell/window.hpp"

namespace shell {

class Reply {
 public:
  using Sink = std::function<void(bool ok, std::string body)>;
  Reply() = default;
  explicit Reply(Sink sink);

  // Resolves the call with a JSON value, given as JSON text ("null", "{\"a\":1}").
  void resolve(std::string json_text) const { send(true, std::move(json_text)); }
  // Rejects the call with an error text.
  void reject(std::string message) const { send(false, std::move(message)); }
  [[nodiscard]] bool answered() const;

 private:
  struct State;
  void send(bool ok, std::string body) const;
  std::shared_ptr<State> state_;
};

class Invoke {
 public:
  Invoke(std::string command, std::string payload, WebView webview, Reply reply)
      : command_(std::move(command)), payload_(std::move(payload)), webview_(std::move(webview)),
        reply_(std::move(reply)) {}

  [[nodiscard]] std::string_view command() const { return command_; }
  [[nodiscard]] std::string_view payload() const { return payload_; }  // JSON text of the arguments
  [[nodiscard]] const WebView& webview() const { return webview_; }
  // The calling window: the window created together with the calling web view.
  [[nodiscard]] Result<Window> window() const { return webview_.window(); }
  [[nodiscard]] const Reply& reply() const { return reply_; }
  // The grants that admitted the call (empty for calls admitted without a grant).
  [[nodiscard]] const std::vector<CommandGrant>& grants() const { return grants_; }
  void set_grants(std::vector<CommandGrant> grants) { grants_ = std::move(grants); }

 private:
  std::string command_;
  std::string payload_;
  WebView webview_;
  Reply reply_;
  std::vector<CommandGrant> grants_;
};

}  // namespace shell
