// The Win32 frame and event loop on a real (Wine) display: no web view runtime exists here, so the
// window is made without one.
#include <gtest/gtest.h>

#include <thread>

#include "platform/win32/win32_window.hpp"

using shell::platform::Backend;
using shell::platform::PageCall;
using shell::platform::WindowEvents;
using shell::platform::WindowSpec;
using shell::platform::win32::frame_band_for;
using shell::platform::win32::FrameBand;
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

TEST_F(Win32Frame, WithoutDecorationsTheSystemsFrameSizesBesideAndBelowThePageAndAStripAtItsTop) {
  auto window = make(false);
  HWND hwnd = window->hwnd();
  RECT outer{};
  RECT client{};
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  const UINT dpi = GetDpiForWindow(hwnd);
  const FrameBand band = frame_band_for(dpi);
  ASSERT_GT(band.side, 0);
  ASSERT_GT(band.bottom, 0);
  ASSERT_GT(band.top_strip, 1);
  // The page is the record's size; the frame lies beside and below it, none above it.
  const double scale = dpi / 96.0;
  EXPECT_EQ(client.right, static_cast<LONG>(640 * scale));
  EXPECT_EQ(client.bottom, static_cast<LONG>(400 * scale));
  EXPECT_EQ(origin.x - outer.left, band.side);
  EXPECT_EQ(outer.right - (origin.x + client.right), band.side);
  EXPECT_EQ(origin.y, outer.top);
  EXPECT_EQ(outer.bottom - (origin.y + client.bottom), band.bottom);
  // Thick-frame and caption styles stay, for snapping and the system's resizing.
  const auto style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  EXPECT_NE(style & WS_THICKFRAME, 0);
  EXPECT_NE(style & WS_CAPTION, 0);

  // Just outside the page: the frame's codes; a few pixels inside it: the page's, but for the
  // strip along the top.
  const LONG l = origin.x, t = origin.y, r = origin.x + client.right, b = origin.y + client.bottom;
  const LONG mx = (l + r) / 2, my = (t + b) / 2;
  const std::pair<POINT, LRESULT> cases[] = {
      {{l - 1, my}, HTLEFT},
      {{r, my}, HTRIGHT},
      {{mx, b}, HTBOTTOM},
      {{l - 1, b}, HTBOTTOMLEFT},
      {{r, b}, HTBOTTOMRIGHT},
      {{mx, t}, HTTOP},
      {{l, t}, HTTOPLEFT},
      {{r - 1, t}, HTTOPRIGHT},
      {{l - 1, t + 1}, HTTOPLEFT},
      {{l + 4, my}, HTCLIENT},
      {{r - 5, my}, HTCLIENT},
      {{mx, b - 5}, HTCLIENT},
      {{mx, t + band.top_strip}, HTCLIENT},
      {{mx, my}, HTCLIENT},
  };
  for (const auto& [point, code] : cases)
    EXPECT_EQ(hit(hwnd, point.x, point.y), code) << point.x - l << "," << point.y - t;

  // The top strip lies along the page's top above whatever fills the client area, and answers
  // with the frame's code there (a press on it sizes the frame: the fake runtime's test).
  HWND strip = window->top_edge();
  EXPECT_TRUE(IsWindowVisible(strip));
  RECT rect{};
  GetWindowRect(strip, &rect);
  EXPECT_EQ(rect.left, l);
  EXPECT_EQ(rect.right, r);
  EXPECT_EQ(rect.top, t);
  EXPECT_EQ(rect.bottom - rect.top, band.top_strip);
  EXPECT_EQ(SendMessageW(strip, WM_NCHITTEST, 0, MAKELPARAM(mx, t)), HTTOP);
  EXPECT_EQ(SendMessageW(strip, WM_NCHITTEST, 0, MAKELPARAM(l, t)), HTTOPLEFT);
  EXPECT_EQ(ChildWindowFromPointEx(hwnd, POINT{client.right / 2, 0}, CWP_SKIPINVISIBLE), strip);
  EXPECT_EQ(ChildWindowFromPointEx(hwnd, POINT{0, client.bottom / 2}, CWP_SKIPINVISIBLE), hwnd);
}

TEST_F(Win32Frame, TheBandFollowsTheWindowsDpi) {
  // The system's frame is measured for the DPI asked for, not the system's.
  const FrameBand at96 = frame_band_for(96);
  const FrameBand at192 = frame_band_for(192);
  EXPECT_GT(at96.side, 0);
  EXPECT_GE(at192.side, at96.side);
  EXPECT_GE(at192.top_strip, at96.top_strip);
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
  EXPECT_FALSE(IsWindowVisible(window->top_edge()));
  ASSERT_TRUE(window->set_decorations(false));
  pump();
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  EXPECT_EQ(origin.y, outer.top);  // no caption
  EXPECT_EQ(outer.bottom - (origin.y + client.bottom), frame_band_for(GetDpiForWindow(hwnd)).bottom);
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
  // No edge resizing while maximised: no band, no strip.
  EXPECT_FALSE(IsWindowVisible(window->top_edge()));
  EXPECT_EQ(window->frameless_hit_test(POINT{origin.x, origin.y}), HTCLIENT);
  ASSERT_TRUE(window->unmaximize());
  pump();
  EXPECT_FALSE(*window->is_maximized());
  // Restored, the frame is beside and below the page again, and the strip along its top.
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  origin = POINT{0, 0};
  ClientToScreen(hwnd, &origin);
  EXPECT_EQ(origin.x - outer.left, frame_band_for(GetDpiForWindow(hwnd)).side);
  EXPECT_EQ(origin.y, outer.top);
  EXPECT_TRUE(IsWindowVisible(window->top_edge()));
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
