// The backend of a build for which no desktop backend is available: building the application fails.
#include "platform/backend.hpp"

namespace shell {
namespace {

class NoBackend final : public platform::Backend {
 public:
  Result<> init(const Context& /*context*/) override {
    return fail("this build has no desktop backend (configure with SHELL_BACKEND set to a real one)");
  }
  [[nodiscard]] bool on_loop_thread() const override { return false; }
  bool post(std::function<void()> /*task*/) override { return false; }
  Result<std::unique_ptr<platform::NativeWindow>> create_window(const platform::WindowSpec& /*spec*/,
                                                                platform::WindowEvents& /*events*/) override {
    return fail("this build has no desktop backend");
  }
  void run_loop(const std::function<void()>& /*on_ready*/) override {}
  [[nodiscard]] std::string_view page_transport() const override {
    return R"js(function (message) { return Promise.reject("no desktop backend"); })js";
  }
  void quit() override {}
};

}  // namespace

std::unique_ptr<platform::Backend> platform::make_backend() { return std::make_unique<NoBackend>(); }

Result<Icon> load_default_window_icon() { return fail("this build has no desktop backend"); }

}  // namespace shell
