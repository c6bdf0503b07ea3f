// The Linux backend's event loop: plain gtk_init and gtk_main on the thread that runs the shell.
#include <gtk/gtk.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "core/log/page_log.hpp"
#include "core/log/start_timeline.hpp"
#include "platform/gtk/gtk_desktop.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "platform/gtk/wkg_webview.hpp"

namespace shell::platform::gtk {
namespace {

class GtkBackend final : public Backend {
 public:
  Result<> init(const Context& context) override {
    // No GApplication: no single-instance behaviour and no command-line handling of its own. The
    // program's identifier is its window class and application id, the name of its desktop entry
    // and icon, so that docks and task switchers group its windows under its entry.
    const Identity& identity = context.config.identity;
    if (!identity.identifier.empty()) g_set_prgname(identity.identifier.c_str());
    if (identity.product_name) g_set_application_name(identity.product_name->c_str());
    prepare_engine();
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open a display (is DISPLAY set?)");
    detail::start_mark("display open");
    // (After the start: GTK sets the class from the program's name, capitalised, while starting.)
    if (!identity.identifier.empty()) gdk_set_program_class(identity.identifier.c_str());
    loop_thread_ = std::this_thread::get_id();
    // The summary of a last burst of page-caused lines, once its second is over: a timer set only
    // while one is owed (g_timeout_add may be called from any thread).
    detail::set_page_log_timer([](std::int64_t delay_ms) {
      g_timeout_add(
          static_cast<guint>(delay_ms) + 1,
          [](gpointer) -> gboolean {
            detail::flush_page_log();
            return G_SOURCE_REMOVE;
          },
          nullptr);
    });
    auto web = WebEnvironment::create(context);
    if (!web) return std::unexpected(web.error());
    web_ = std::move(*web);
    detail::start_mark("web context made");
    desktop_ =
        std::make_unique<Desktop>(identity.product_name.value_or(identity.identifier), identity.identifier);
    return {};
  }

  [[nodiscard]] bool on_loop_thread() const override {
    return running_.load() && std::this_thread::get_id() == loop_thread_;
  }

  bool post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    if (quit_) return false;
    auto* heap = new std::function<void()>(std::move(task));
    // Always queued, also on the loop thread itself.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    return true;
  }

  Result<std::unique_ptr<NativeWindow>> create_window(const WindowSpec& spec, WindowEvents& events) override {
    return GtkNativeWindow::create(spec, events, *web_, *desktop_, *this);
  }

  void run_loop(const std::function<void()>& on_ready) override {
    running_ = true;
    on_ready();
    bool quit_early = false;
    {
      std::lock_guard lock(mutex_);
      quit_early = quit_;
    }
    if (!quit_early) {
      detail::start_mark("main loop runs");
      gtk_main();
    }
    // Tasks still queued are dropped: their sources are destroyed without running.
    running_ = false;
  }

  void quit() override {
    {
      std::lock_guard lock(mutex_);
      if (quit_) return;
      quit_ = true;
    }
    if (gtk_main_level() > 0) gtk_main_quit();
  }

  [[nodiscard]] std::string_view page_transport() const override { return kWebKitTransport; }

  ~GtkBackend() override {
    web_.reset();
    desktop_.reset();
  }

 private:
  std::thread::id loop_thread_;
  std::atomic<bool> running_{false};
  std::mutex mutex_;
  bool quit_ = false;
  std::unique_ptr<WebEnvironment> web_;
  std::unique_ptr<Desktop> desktop_;
};

}  // namespace
}  // namespace shell::platform::gtk

namespace shell {

std::unique_ptr<platform::Backend> platform::make_backend() {
  return std::make_unique<platform::gtk::GtkBackend>();
}

Result<Icon> load_default_window_icon() {
  // An ELF executable carries no icon resource; desktop environments take the icon from the
  // installed .desktop entry instead.
  return fail("this platform keeps no icon resource in the executable");
}

}  // namespace shell
