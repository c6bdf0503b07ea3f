// The Windows backend's event loop: a plain message loop on the thread that runs the shell, a
// single-threaded COM apartment (WebView2 needs one), and a hidden
// message window through which other threads hand tasks to the loop. Tasks reach the loop also
// while a modal loop (moving or sizing a window) runs, which thread messages would not.
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <objbase.h>
#include <shobjidl.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/win32/win32_system_dll.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/win32_window.hpp"
#include "shell/log.hpp"

namespace shell::platform::win32 {
namespace {

constexpr UINT kRunTasks = WM_APP + 2;
constexpr UINT kQuit = WM_APP + 3;
constexpr wchar_t kTaskWindowClass[] = L"ShellTasks";

class Win32Backend final : public Backend {
 public:
  Result<> init(const Context& context) override {
    // The program's identifier is its AppUserModelID, as on its Start-menu shortcut: the taskbar
    // groups its windows under that shortcut and the system attributes its notifications to it.
    if (!context.config.identity.identifier.empty()) {
      SetCurrentProcessExplicitAppUserModelID(widen(context.config.identity.identifier).c_str());
    }
    // (DPI awareness and the DLL search were set before main: win32.process_start.cpp.)
    if (!process_start().dll_search_set) log::write("shell: DLLs could not be limited to the system folder");
    if (process_start().dpi == ProcessStart::Dpi::none)
      log::write("shell: the process could not be made aware of each monitor's DPI");
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (hr == RPC_E_CHANGED_MODE) return fail("the UI thread is already a multi-threaded COM apartment");
    com_ = SUCCEEDED(hr);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    Win32Window::register_classes();

    register_window_class(kTaskWindowClass, &Win32Backend::task_proc);
    task_window_ = CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    if (task_window_ == nullptr) return fail("the task window could not be created");
    SetWindowLongPtrW(task_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    loop_thread_ = GetCurrentThreadId();
    // The runtime's browser process starts now, while the shell goes on to build the first window.
    if (com_) start_first_environment(context);
    return {};
  }

  [[nodiscard]] bool on_loop_thread() const override {
    return running_.load() && GetCurrentThreadId() == loop_thread_;
  }

  bool post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    if (quit_ || task_window_ == nullptr) return false;
    tasks_.push_back(std::move(task));
    if (!signalled_) {
      signalled_ = true;
      PostMessageW(task_window_, kRunTasks, 0, 0);
    }
    return true;
  }

  Result<std::unique_ptr<NativeWindow>> create_window(const WindowSpec& spec, WindowEvents& events) override {
    return Win32Window::create(spec, events, *this);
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
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    running_ = false;
    std::lock_guard lock(mutex_);
    tasks_.clear();  // tasks still queued are dropped
  }

  void quit() override {
    {
      std::lock_guard lock(mutex_);
      if (quit_) return;
      quit_ = true;
    }
    if (GetCurrentThreadId() == loop_thread_) {
      PostQuitMessage(0);
    } else {
      // Through the task window: a thread message would be lost while a modal loop runs.
      PostMessageW(task_window_, kQuit, 0, 0);
    }
  }

  [[nodiscard]] std::string_view page_transport() const override { return kWebView2Transport; }

  ~Win32Backend() override {
    if (task_window_ != nullptr) DestroyWindow(task_window_);
    if (com_) CoUninitialize();
  }

 private:
  static LRESULT CALLBACK task_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kQuit) {
      PostQuitMessage(0);
      return 0;
    }
    if (message == kRunTasks) {
      auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      if (self != nullptr) self->run_tasks();
      return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  void run_tasks() {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(tasks_);
      signalled_ = false;
    }
    for (auto& task : batch) {
      {
        std::lock_guard lock(mutex_);
        if (quit_) return;
      }
      task();
    }
  }

  DWORD loop_thread_ = 0;
  std::atomic<bool> running_{false};
  bool com_ = false;
  HWND task_window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool signalled_ = false;
  bool quit_ = false;
};

}  // namespace
}  // namespace shell::platform::win32

namespace shell {

std::unique_ptr<platform::Backend> platform::make_backend() {
  return std::make_unique<platform::win32::Win32Backend>();
}

Result<Icon> load_default_window_icon() {
  return platform::win32::read_icon_resource();
}

}  // namespace shell
