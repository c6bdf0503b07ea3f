#include "shell/invoke.hpp"

#include <atomic>

namespace shell {

struct Reply::State {
  explicit State(Sink s) : sink(std::move(s)) {}
  Sink sink;
  std::atomic<bool> answered{false};
};

Reply::Reply(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

void Reply::send(bool ok, std::string body) const {
  if (!state_ || state_->answered.exchange(true)) return;
  if (state_->sink) state_->sink(ok, std::move(body));
}

bool Reply::answered() const { return state_ && state_->answered.load(); }

}  // namespace shell
