// The Win32 frame and event loop on a real (Wine) display: no web view runtime exists here, so the
// window is made without one.
#include <gtest/gtest.h>

#include <thread>

#include "platform/win32/win32_window.hpp"

using shell::platform::Backend;
using shell::platform::PageCall;
using shell::platform::WindowEvents;
using shell::platform::WindowSpec;
using shell::platform::win32::Win32Window;

namespace {

struct RecordingEvents final : WindowEvents {
  int close_requests = 0;
  void close_requested() override { ++close_requests; }
  void page_call(PageCall) override {}
  void document_committed() override {}
};

class Win32Frame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    backend_ = shell::platform::make_backend().release();
    static shell::Context context;
    ASSERT_TRUE(backend_->init(context));
  }

  std::unique_ptr<Win32Window> make(bool decorations) {
    WindowSpec spec;
    spec.config.title = "Frame test";
    spec.config.width = 640;
    spec.config.height = 400;
    spec.config.decorations = decorations;
    auto window = Win32Window::create_frame(spec, events_);
    EXPECT_TRUE(window) << (window ? "" : window.error().message);
    ShowWindow((*window)->hwnd(), SW_SHOWNOACTIVATE);
    pump();
    return std::move(*window);
  }

  static void pump() {
    MSG message;
    for (int i = 0; i < 20; ++i) {
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      Sleep(10);
    }
  }

  static LRESULT hit(HWND hwnd, int x, int y) {
    return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y));
  }

  static Backend* backend_;
  RecordingEvents events_;
};

Backend* Win32Frame::backend_ = nullptr;

}  // namespace

TEST_F(Win32Frame, WithoutDecorationsTheClientAreaIsTheWholeWindowAndTheEdgesResize) {
  auto window = make(false);
  HWND hwnd = window->hwnd();
  RECT outer{};
  RECT client{};
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, outer.right - outer.left);
  EXPECT_EQ(client.bottom, outer.bottom - outer.top);
  const double scale = GetDpiForWindow(hwnd) / 96.0;
  EXPECT_EQ(client.right, static_cast<LONG>(640 * scale));
  EXPECT_EQ(client.bottom, static_cast<LONG>(400 * scale));
  // Thick-frame and caption styles stay, for snapping and the system's resizing.
  const auto style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  EXPECT_NE(style & WS_THICKFRAME, 0);
  EXPECT_NE(style & WS_CAPTION, 0);

  const LONG l = outer.left, t = outer.top, r = outer.right - 1, b = outer.bottom - 1;
  const LONG mx = (l + r) / 2, my = (t + b) / 2;
  const std::pair<POINT, LRESULT> cases[] = {
      {{l, t}, HTTOPLEFT},  {{r, t}, HTTOPRIGHT},         {{l, b}, HTBOTTOMLEFT}, {{r, b}, HTBOTTOMRIGHT},
      {{mx, t}, HTTOP},     {{mx, b}, HTBOTTOM},          {{l, my}, HTLEFT},      {{r, my}, HTRIGHT},
      {{mx, my}, HTCLIENT}, {{l + 40, t + 40}, HTCLIENT},
  };
  for (const auto& [point, code] : cases)
    EXPECT_EQ(hit(hwnd, point.x, point.y), code) << point.x << "," << point.y;

  // The edge windows lie along the rim above whatever fills the client area, and answer with the
  // frame's own edge or corner code there (a press on them sizes the frame: the fake runtime's test).
  for (HWND edge : window->edges()) {
    EXPECT_TRUE(IsWindowVisible(edge));
    RECT rect{};
    GetWindowRect(edge, &rect);
    const LRESULT code = SendMessageW(edge, WM_NCHITTEST, 0, MAKELPARAM(rect.left, rect.top));
    EXPECT_EQ(code, hit(hwnd, rect.left, rect.top));
    EXPECT_TRUE(code >= HTLEFT && code <= HTBOTTOMRIGHT) << code;
  }
  EXPECT_EQ(ChildWindowFromPointEx(hwnd, POINT{2, client.bottom / 2}, CWP_SKIPINVISIBLE), window->edges()[2]);
}

TEST_F(Win32Frame, DecorationsComeBackAndGoAgain) {
  auto window = make(false);
  HWND hwnd = window->hwnd();
  ASSERT_TRUE(window->set_decorations(true));
  pump();
  RECT outer{};
  RECT client{};
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  EXPECT_LT(client.bottom, outer.bottom - outer.top);  // a caption again
  EXPECT_EQ(hit(hwnd, (outer.left + outer.right) / 2, (outer.top + outer.bottom) / 2), HTCLIENT);
  for (HWND edge : window->edges()) EXPECT_FALSE(IsWindowVisible(edge));
  ASSERT_TRUE(window->set_decorations(false));
  pump();
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.bottom, outer.bottom - outer.top);
}

TEST_F(Win32Frame, MaximiseStaysInTheWorkAreaAndRestores) {
  auto window = make(false);
  HWND hwnd = window->hwnd();
  ASSERT_TRUE(window->maximize());
  pump();
  EXPECT_TRUE(*window->is_maximized());
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
  RECT client{};
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  EXPECT_GE(origin.x, monitor.rcWork.left);
  EXPECT_GE(origin.y, monitor.rcWork.top);
  EXPECT_LE(origin.x + client.right, monitor.rcWork.right);
  EXPECT_LE(origin.y + client.bottom, monitor.rcWork.bottom);
  // No edge resizing while maximised.
  for (HWND edge : window->edges()) EXPECT_FALSE(IsWindowVisible(edge));
  EXPECT_EQ(window->frameless_hit_test(POINT{origin.x, origin.y}), HTCLIENT);
  ASSERT_TRUE(window->unmaximize());
  pump();
  EXPECT_FALSE(*window->is_maximized());
  ASSERT_TRUE(window->minimize());
  pump();
  EXPECT_TRUE(IsIconic(hwnd));
}

TEST_F(Win32Frame, TheSystemCloseAsksTheShell) {
  auto window = make(false);
  SendMessageW(window->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
  pump();
  EXPECT_EQ(events_.close_requests, 1);
  EXPECT_TRUE(IsWindow(window->hwnd()));  // the shell, not the system, destroys it
}

TEST_F(Win32Frame, TasksPostedFromAnyThreadRunOnTheLoopUntilQuit) {
  auto backend = shell::platform::make_backend();
  shell::Context context;
  ASSERT_TRUE(backend->init(context));
  std::vector<std::string> order;
  DWORD loop_thread = GetCurrentThreadId();
  bool on_loop = false;
  backend->run_loop([&] {
    order.push_back("ready");
    std::thread([&] {
      backend->post([&] {
        on_loop = GetCurrentThreadId() == loop_thread && backend->on_loop_thread();
        order.push_back("from a thread");
        backend->post([&] {
          order.push_back("last");
          backend->quit();
        });
      });
    }).detach();
  });
  EXPECT_EQ(order, (std::vector<std::string>{"ready", "from a thread", "last"}));
  EXPECT_TRUE(on_loop);
  EXPECT_FALSE(backend->post([] {}));  // the loop is gone
}

TEST_F(Win32Frame, AWindowOfACustomProtocolIsRefusedWithAClearError) {
  // Embedded files are served at the local origin; a scheme of the program's own is not.
  WindowSpec spec;
  spec.config.label = "local";
  spec.config.url = shell::WindowUrl{shell::WindowUrl::Kind::custom_protocol, "app://index.html"};
  auto window = backend_->create_window(spec, events_);
  ASSERT_FALSE(window);
  EXPECT_EQ(
      window.error().message,
      "window `local`: this backend loads web addresses and the embedded files, not `app://index.html`");
}

TEST_F(Win32Frame, QuitFromAnotherThreadEndsTheLoop) {
  auto backend = shell::platform::make_backend();
  shell::Context context;
  ASSERT_TRUE(backend->init(context));
  std::thread quitter;
  backend->run_loop([&] { quitter = std::thread([&] { backend->quit(); }); });
  quitter.join();
  EXPECT_FALSE(backend->post([] {}));
}
