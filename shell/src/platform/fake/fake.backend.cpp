/*
 * Simulates a desktop: windows note each call in a shared log and answer from a few remembered
 * flags, and a queue with a condition variable serves as the event loop. Calls on a window pass
 * through op, which writes to the Recorder and then asks it whether that operation is to fail. The
 * Recorder is one per process and may be used from the test thread and the loop thread at once, so
 * it has its own mutex; the backend's mutex guards the queue, the loop's thread id and the running
 * and quit flags.
 */
#include <condition_variable>
#include <deque>
#include <thread>

#include "platform/fake/fake_backend.hpp"

namespace shell::fake {

Recorder& Recorder::get() {
  static Recorder recorder;
  return recorder;
}

void Recorder::reset() {
  std::lock_guard lock(mutex_);
  operations_.clear();
  failing_.clear();
  created_.clear();
}

// Returns a copy, so a test can walk the list while the loop thread goes on recording.
std::vector<std::string> Recorder::operations() {
  std::lock_guard lock(mutex_);
  return operations_;
}

// The name stays armed until reset(); arming it twice changes nothing, as the names form a set.
void Recorder::fail(const std::string& operation) {
  std::lock_guard lock(mutex_);
  failing_.insert(operation);
}

std::vector<platform::WindowSpec> Recorder::created() {
  std::lock_guard lock(mutex_);
  return created_;
}

bool Recorder::should_fail(const std::string& operation) {
  std::lock_guard lock(mutex_);
  return failing_.contains(operation);
}

void Recorder::record(std::string entry) {
  std::lock_guard lock(mutex_);
  operations_.push_back(std::move(entry));
}

void Recorder::record_created(const platform::WindowSpec& spec) {
  std::lock_guard lock(mutex_);
  created_.push_back(spec);
}

namespace {

class FakeWindow final : public platform::NativeWindow {
 public:
  FakeWindow(std::string label, bool decorations, bool maximized)
      : label_(std::move(label)), decorations_(decorations), maximized_(maximized) {}
  ~FakeWindow() override { Recorder::get().record(label_ + ": destroy"); }

  Result<> minimize() override { return op("minimize"); }
  Result<> maximize() override {
    // The flag changes only once op has succeeded, so a maximize failed on purpose leaves
    // is_maximized and snapshot reporting the old state.
    if (auto r = op("maximize"); !r) return r;
    maximized_ = true;
    return {};
  }
  Result<> unmaximize() override {
    if (auto r = op("unmaximize"); !r) return r;
    maximized_ = false;
    return {};
  }
  Result<bool> is_maximized() override {
    if (auto r = op("is_maximized"); !r) return std::unexpected(r.error());
    return maximized_;
  }
  Result<> start_dragging() override { return op("start_dragging"); }
  Result<> set_decorations(bool decorations) override {
    if (auto r = op(std::string("set_decorations ") + (decorations ? "true" : "false")); !r) return r;
    decorations_ = decorations;
    return {};
  }
  Result<> navigate(const weburl::Url& url) override { return op("navigate " + url.href()); }
  Result<platform::WindowSnapshot> snapshot() override {
    if (auto r = op("snapshot"); !r) return std::unexpected(r.error());
    platform::WindowSnapshot s;
    s.title = label_;
    s.inner_width = 1280;
    s.inner_height = 800;
    s.outer_width = 1280;
    s.outer_height = 800;
    s.maximized = maximized_;
    s.decorated = decorations_;
    return s;
  }
  Result<platform::Monitors> monitors() override {
    if (auto r = op("monitors"); !r) return std::unexpected(r.error());
    return platform::Monitors{{{"FAKE-1", 0, 0, 1920, 1080, 1.0}}, 0, 0};
  }
  Result<std::pair<double, double>> cursor_position() override {
    if (auto r = op("cursor_position"); !r) return std::unexpected(r.error());
    return std::pair{10.0, 20.0};
  }
  Result<> toggle_devtools() override { return op("toggle_devtools"); }
  Result<> post_message(std::string json) override { return op("post_message " + json); }

 private:
  // Records first and decides afterwards, so an attempt that fails on purpose still appears in the
  // log.
  Result<> op(const std::string& entry) {
    Recorder::get().record(label_ + ": " + entry);
    // Arguments are cut off at the first space: "set_decorations true" is looked up as
    // "set_decorations". Without a space, as in "minimize", find gives npos and the whole entry is
    // the name.
    const std::string name = entry.substr(0, entry.find(' '));
    if (Recorder::get().should_fail(name)) return fail("fake: " + name + " failed on purpose");
    return {};
  }

  std::string label_;
  bool decorations_;
  bool maximized_;
};

class FakeBackend final : public platform::Backend {
 public:
  Result<> init(const Context& /*context*/) override {
    if (Recorder::get().should_fail("init")) return fail("fake: init failed on purpose");
    return {};
  }

  [[nodiscard]] bool on_loop_thread() const override {
    std::lock_guard lock(mutex_);
    // The thread id alone is not enough: it keeps its value after the loop has ended, when
    // running_ is already false.
    return running_ && loop_thread_ == std::this_thread::get_id();
  }

  bool post(std::function<void()> task) override {
    {
      std::lock_guard lock(mutex_);
      // quit_ is read under the lock that quit() takes, so no task enters the queue once quitting
      // has begun. The Recorder's mutex is taken inside this one; the Recorder never calls the
      // backend, so the order cannot reverse.
      if (quit_ || Recorder::get().should_fail("post")) return false;
      queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
  }

  Result<std::unique_ptr<platform::NativeWindow>> create_window(const platform::WindowSpec& spec,
                                                                platform::WindowEvents& /*events*/) override {
    Recorder::get().record(spec.config.label + ": create_window");
    if (Recorder::get().should_fail("create_window")) return fail("fake: create_window failed on purpose");
    // Reached only on success: created() leaves out a failed attempt that operations() still
    // lists.
    Recorder::get().record_created(spec);
    return std::make_unique<FakeWindow>(spec.config.label, spec.config.decorations, spec.config.maximized);
  }

  void run_loop(const std::function<void()>& on_ready) override {
    {
      std::lock_guard lock(mutex_);
      loop_thread_ = std::this_thread::get_id();
      running_ = true;
    }
    on_ready();
    while (true) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
        // Quitting wins over waiting tasks. The flag is never cleared, so a quit() made before or
        // during on_ready ends the loop here before any task runs.
        if (quit_) break;
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      // Runs without the lock, so a task may itself call post, quit or on_loop_thread; the mutex
      // is not recursive.
      task();
    }
    // Declared outside the locked block so that the tasks are destroyed after the mutex is
    // released: what a task captured may have a destructor that calls back into the backend.
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      running_ = false;
      dropped.swap(queue_);
    }
    // Tasks still queued are destroyed unrun; a caller waiting on one gets "no answer".
  }

  [[nodiscard]] std::string_view page_transport() const override {
    return R"js(function (message) { return Promise.reject("the fake backend has no page transport"); })js";
  }
  void quit() override {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::thread::id loop_thread_;
  bool running_ = false;
  bool quit_ = false;
};

}  // namespace
}  // namespace shell::fake

namespace shell {

std::unique_ptr<platform::Backend> platform::make_backend() { return std::make_unique<fake::FakeBackend>(); }

Result<Icon> load_default_window_icon() {
  if (fake::Recorder::get().should_fail("load_default_window_icon")) {
    return fail("fake: load_default_window_icon failed on purpose");
  }
  // 4 * 32 * 32 = 4096 bytes: 32 by 32 pixels of four bytes each.
  return Icon{std::vector<std::uint8_t>(4 * 32 * 32, 0xFF), 32, 32};
}

}  // namespace shell
