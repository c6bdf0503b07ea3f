#include <windows.h>
// After windows.h:
#include <dwmapi.h>
#include <shellapi.h>
#include <windowsx.h>

#include "core/system/first_window_rect.hpp"
#include "platform/win32/win32_frame_band.hpp"
#include "platform/win32/win32_maximized_area.hpp"
#include "platform/win32/win32_system_dll.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/win32_window.hpp"

namespace shell::platform::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"ShellWindow";
constexpr wchar_t kEdgeClass[] = L"ShellResizeEdge";

// The window manager's attributes, from the system folder's dwmapi.dll.
HRESULT set_dwm_attribute(HWND hwnd, DWORD attribute, const void* value, DWORD size) {
  using Set = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  static const auto set = system_function<Set>(L"dwmapi.dll", "DwmSetWindowAttribute");
  return set != nullptr ? set(hwnd, attribute, value, size) : E_NOTIMPL;
}

HRESULT extend_frame(HWND hwnd, const MARGINS& margins) {
  using Extend = HRESULT(WINAPI*)(HWND, const MARGINS*);
  static const auto extend = system_function<Extend>(L"dwmapi.dll", "DwmExtendFrameIntoClientArea");
  return extend != nullptr ? extend(hwnd, &margins) : E_NOTIMPL;
}

RECT work_area_of(HWND hwnd) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

}  // namespace

FrameBand frame_band_for(UINT dpi) {
  // Windows 10 1607 and later measure for any DPI.
  using ForDpi = int(WINAPI*)(int, UINT);
  static const auto for_dpi = system_function<ForDpi>(L"user32.dll", "GetSystemMetricsForDpi");
  return frame_band([dpi](int metric) {
    return for_dpi != nullptr && dpi != 0 ? for_dpi(metric, dpi) : GetSystemMetrics(metric);
  });
}

RECT maximized_area_for(const RECT& proposed) {
  HMONITOR monitor = MonitorFromRect(&proposed, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) return proposed;
  AutoHideEdges autohide;
  APPBARDATA state{};
  state.cbSize = sizeof(state);
  if ((SHAppBarMessage(ABM_GETSTATE, &state) & ABS_AUTOHIDE) != 0) {
    for (UINT edge : {ABE_LEFT, ABE_TOP, ABE_RIGHT, ABE_BOTTOM}) {
      APPBARDATA bar{};
      bar.cbSize = sizeof(bar);
      bar.uEdge = edge;
      bar.rc = info.rcMonitor;
      if (SHAppBarMessage(ABM_GETAUTOHIDEBAREX, &bar) == 0) continue;
      (edge == ABE_LEFT    ? autohide.left
       : edge == ABE_TOP   ? autohide.top
       : edge == ABE_RIGHT ? autohide.right
                           : autohide.bottom) = true;
    }
  }
  return maximized_area(info.rcWork, info.rcMonitor, autohide);
}

void Win32Window::register_classes() {
  register_window_class(kWindowClass, &Win32Window::window_proc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                        LoadCursorW(nullptr, IDC_ARROW));
  register_window_class(kEdgeClass, &Win32Window::top_edge_proc);
}

Result<std::unique_ptr<NativeWindow>> Win32Window::create(const WindowSpec& spec, WindowEvents& events,
                                                          Backend& backend) {
  if (spec.config.url.kind == WindowUrl::Kind::custom_protocol) {
    // The engine takes custom schemes only when they are registered with the environment.
    return fail("window `" + spec.config.label +
                "`: this backend loads web addresses and the embedded files, not `" + spec.config.url.text +
                "`");
  }
  auto frame = create_frame(spec, events);
  if (!frame) return std::unexpected(frame.error());
  std::unique_ptr<Win32Window> self = std::move(*frame);
  const WindowConfig& config = spec.config;
  HWND hwnd = self->hwnd_;
  auto web = WebViewHost::start(hwnd, spec, events, backend);
  if (!web) {
    if (web.error() == wv2::kRuntimeNotFound) {
      show_missing_runtime_dialog(nullptr);
      return fail("Could not find the WebView2 Runtime.");
    }
    char code[16];
    std::snprintf(code, sizeof(code), "0x%08lx", static_cast<unsigned long>(web.error()));
    show_error_dialog(nullptr, L"The WebView2 runtime could not be started (" + widen(code) + L").");
    return fail(std::string("the WebView2 runtime could not be started (") + code + ")");
  }
  self->web_ = std::move(*web);
  self->layout();
  if (config.fullscreen) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    SetWindowLongPtrW(hwnd, GWL_STYLE,
                      static_cast<LONG_PTR>((style & ~static_cast<DWORD>(WS_OVERLAPPEDWINDOW)) | WS_POPUP));
    SetWindowPos(hwnd, HWND_TOP, info.rcMonitor.left, info.rcMonitor.top,
                 info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE);
  }
  if (config.visible) {
    ShowWindow(hwnd, config.maximized ? SW_SHOWMAXIMIZED : (config.focus ? SW_SHOW : SW_SHOWNOACTIVATE));
    UpdateWindow(hwnd);
  } else if (config.maximized) {
    ShowWindow(hwnd, SW_MAXIMIZE);
    ShowWindow(hwnd, SW_HIDE);
  }
  return std::unique_ptr<NativeWindow>(std::move(self));
}

Result<std::unique_ptr<Win32Window>> Win32Window::create_frame(const WindowSpec& spec, WindowEvents& events) {
  const WindowConfig& config = spec.config;
  std::unique_ptr<Win32Window> self(new Win32Window(events, config));
  self->decorated_ = config.decorations;

  DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  if (!config.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
  if (!config.maximizable) style &= ~static_cast<DWORD>(WS_MAXIMIZEBOX);
  if (!config.minimizable) style &= ~static_cast<DWORD>(WS_MINIMIZEBOX);
  DWORD ex_style = 0;
  if (config.always_on_top) ex_style |= WS_EX_TOPMOST;
  if (config.skip_taskbar) ex_style |= WS_EX_TOOLWINDOW;

  // The window is made hidden, sized for the system DPI, and corrected once its monitor is known.
  // The record's size is the page's: the frame (or, without decorations, the sizing band beside
  // and below the page) comes around it.
  const auto outer = [&](UINT at) {
    const double f = at / 96.0;
    RECT page{0, 0, static_cast<LONG>(config.width * f), static_cast<LONG>(config.height * f)};
    if (config.decorations) {
      AdjustWindowRectExForDpi(&page, style, FALSE, ex_style, at);
      return page;
    }
    return config.resizable ? around_band(page, frame_band_for(at)) : page;
  };
  const UINT dpi = GetDpiForSystem();
  const double factor = dpi / 96.0;
  const RECT rect = outer(dpi);
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  if (config.x && config.y) {
    x = static_cast<int>(*config.x * factor);
    y = static_cast<int>(*config.y * factor);
  }
  const std::wstring title = widen(config.title);
  HWND hwnd =
      CreateWindowExW(ex_style, kWindowClass, title.c_str(), style, x, y, rect.right - rect.left,
                      rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), self.get());
  if (hwnd == nullptr)
    return fail("the window could not be created (os error " + std::to_string(GetLastError()) + ")");
  self->hwnd_ = hwnd;
  // The first size is in the DPI of the monitor the window opens on, which may not be the
  // system's, and never larger than that monitor's work area: cut to it and centred (also when
  // the record asks for the centre), or moved inside it where it would stick out.
  const UINT actual = GetDpiForWindow(hwnd) != 0 ? GetDpiForWindow(hwnd) : dpi;
  const RECT sized = outer(actual);
  RECT now{};
  GetWindowRect(hwnd, &now);
  const RECT work = work_area_of(hwnd);
  const detail::ScreenRect placed = detail::fit_first_window(
      {work.left, work.top, work.right - work.left, work.bottom - work.top},
      {now.left, now.top, sized.right - sized.left, sized.bottom - sized.top}, config.center);
  SetWindowPos(hwnd, nullptr, placed.x, placed.y, placed.width, placed.height, SWP_NOZORDER | SWP_NOACTIVATE);
  TaskbarBadge::accept_button_created(hwnd);
  if (!config.closable) EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  if (spec.context != nullptr && spec.context->default_window_icon) {
    self->icons_ = std::make_unique<WindowIcons>(&*spec.context->default_window_icon);
    self->icons_->apply(hwnd);
  }
  if (config.theme) {
    BOOL dark = *config.theme == Theme::dark ? TRUE : FALSE;
    set_dwm_attribute(hwnd, 20 /* immersive dark mode */, &dark, sizeof(dark));
  }
  if (!config.shadow) {
    // The system's frame shadow stays unless the record turns it off.
    DWMNCRENDERINGPOLICY policy = DWMNCRP_DISABLED;
    set_dwm_attribute(hwnd, DWMWA_NCRENDERING_POLICY, &policy, sizeof(policy));
  } else if (!config.decorations) {
    // Without its frame, a window gets the system's shadow and thin border on Windows 10 only when
    // the frame reaches into the client area, by a pixel here (Windows 11 draws them anyway).
    const MARGINS margins{0, 0, 1, 0};
    extend_frame(hwnd, margins);
  }
  if (config.content_protected) {
    if (!SetWindowDisplayAffinity(hwnd, 0x11 /* exclude from capture */))
      SetWindowDisplayAffinity(hwnd, WDA_MONITOR);
  }
  self->top_edge_ =
      CreateWindowExW(WS_EX_TRANSPARENT | WS_EX_NOPARENTNOTIFY, kEdgeClass, L"", WS_CHILD | WS_CLIPSIBLINGS,
                      0, 0, 0, 0, hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Frame changes take effect (the frameless client area) before the web view is sized.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);

  self->layout();
  return self;
}

Win32Window::~Win32Window() {
  web_.reset();  // closes the controller while its parent still exists
  if (hwnd_ != nullptr) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

double Win32Window::scale() const {
  return GetDpiForWindow(hwnd_) / 96.0;
}

FrameBand Win32Window::band() const {
  return frame_band_for(GetDpiForWindow(hwnd_));
}

bool Win32Window::sized_by_band() const {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  return !decorated_ && config_.resizable && (style & WS_THICKFRAME) != 0 && !IsZoomed(hwnd_);
}

LRESULT Win32Window::frameless_hit_test(POINT screen) const {
  if (!sized_by_band()) return HTCLIENT;
  RECT window{};
  GetWindowRect(hwnd_, &window);
  const LRESULT code = band_hit_test(window, band(), screen);
  return code == HTNOWHERE ? HTCLIENT : code;
}

void Win32Window::layout() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (web_) web_->fit(client);
  // The top strip lies above the web view along the page's top, only while the band sizes the
  // window (the other edges are the system's frame, outside the page).
  if (top_edge_ == nullptr) return;
  const bool active = sized_by_band() && !IsIconic(hwnd_);
  SetWindowPos(top_edge_, HWND_TOP, 0, 0, client.right, band().top_strip,
               SWP_NOACTIVATE | (active ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

LRESULT CALLBACK Win32Window::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

LRESULT CALLBACK Win32Window::top_edge_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The top strip lies above the engine's window, which would take a press as its own: it answers
  // with the frame's own edge or corner code (the system shows the sizing cursor for it), and a
  // press on it starts the frame's sizing, not its own.
  switch (message) {
    case WM_NCHITTEST: {
      const LRESULT code = SendMessageW(GetParent(hwnd), WM_NCHITTEST, 0, lparam);
      return code >= HTLEFT && code <= HTBOTTOMRIGHT ? code : HTTRANSPARENT;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (wparam >= HTLEFT && wparam <= HTBOTTOMRIGHT) {
        ReleaseCapture();
        PostMessageW(GetParent(hwnd), WM_NCLBUTTONDOWN, wparam, lparam);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

LRESULT Win32Window::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != 0 && message == TaskbarBadge::button_created_message()) {
    // The taskbar made the window's button (again, when the taskbar itself started again).
    if (web_) web_->taskbar_button_created();
    return 0;
  }
  switch (message) {
    case WM_NCCALCSIZE:
      if (!decorated_) {
        // No caption: the client area reaches the window's top. The system's sizing frame stays
        // on the other three sides, outside the page, while the window can be sized; a maximised
        // window stops at the work area of the monitor it is being maximised on (the proposed
        // rectangle's, which its window rectangle overhangs by the frame's width), leaving an
        // auto-hiding taskbar its pixel.
        RECT& proposed = wparam == TRUE ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0]
                                        : *reinterpret_cast<RECT*>(lparam);
        if (IsZoomed(hwnd_)) {
          proposed = maximized_area_for(proposed);
        } else if (sized_by_band()) {
          proposed = inside_band(proposed, band());
        }
        return 0;
      }
      break;
    case WM_NCHITTEST:
      if (!decorated_) return frameless_hit_test(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      break;
    case WM_SIZE:
      if (web_) web_->set_visible(wparam != SIZE_MINIMIZED);
      if (wparam != SIZE_MINIMIZED) layout();
      // Leaving the minimised state in the foreground: the page takes the keyboard again (moving
      // the focus into it failed while the window was minimised).
      if (wparam != SIZE_MINIMIZED && minimized_ && GetForegroundWindow() == hwnd_ && web_) web_->focus();
      minimized_ = wparam == SIZE_MINIMIZED;
      return 0;
    case WM_SETFOCUS:
      // The frame has nothing to type into: the focus goes on into the page.
      if (web_ && web_->focus()) return 0;
      break;
    case kLayoutMessage:
      layout();
      return 0;
    case WM_PARENTNOTIFY:
      // The engine put its window into ours: the top strip goes back on top.
      if (LOWORD(wparam) == WM_CREATE) PostMessageW(hwnd_, kLayoutMessage, 0, 0);
      break;
    case WM_MOVE:
      if (web_) web_->parent_moved();
      break;
    case WM_ACTIVATE:
      // The page keeps the keyboard focus; the default handling would give it to the frame.
      if (LOWORD(wparam) != WA_INACTIVE && web_ && web_->focus()) return 0;
      break;
    case WM_DPICHANGED: {
      if (web_) web_->dpi_changed(LOWORD(wparam));
      if (icons_) icons_->apply(hwnd_, LOWORD(wparam));
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      const double s = scale();
      // The limits are the page's; the band around it comes on top.
      const FrameBand around = sized_by_band() ? band() : FrameBand{};
      const LONG dx = 2 * around.side;
      const LONG dy = around.bottom;
      if (config_.min_width) info->ptMinTrackSize.x = static_cast<LONG>(*config_.min_width * s) + dx;
      if (config_.min_height) info->ptMinTrackSize.y = static_cast<LONG>(*config_.min_height * s) + dy;
      if (config_.max_width) info->ptMaxTrackSize.x = static_cast<LONG>(*config_.max_width * s) + dx;
      if (config_.max_height) info->ptMaxTrackSize.y = static_cast<LONG>(*config_.max_height * s) + dy;
      return 0;
    }
    case WM_ERASEBKGND:
      if (config_.background_color) {
        RECT client{};
        GetClientRect(hwnd_, &client);
        const Rgba& c = *config_.background_color;
        HBRUSH brush = CreateSolidBrush(RGB(c.r, c.g, c.b));
        FillRect(reinterpret_cast<HDC>(wparam), &client, brush);
        DeleteObject(brush);
        return 1;
      }
      break;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(hwnd_, message, wparam, lparam);
      if (web_) web_->title_changed();
      return result;
    }
    case WM_CLOSE:
      // The shell decides; it destroys the window through this object.
      events_->close_requested();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

Result<> Win32Window::minimize() {
  ShowWindow(hwnd_, SW_MINIMIZE);
  return {};
}

Result<> Win32Window::maximize() {
  ShowWindow(hwnd_, SW_MAXIMIZE);
  return {};
}

Result<> Win32Window::unmaximize() {
  ShowWindow(hwnd_, SW_RESTORE);
  return {};
}

Result<bool> Win32Window::is_maximized() {
  return IsZoomed(hwnd_) != FALSE;
}

Result<> Win32Window::start_dragging() {
  // Only while the primary button is still down (the physical left one, unless the buttons are
  // swapped): a move loop begun after the release would follow the mouse with no button held.
  const int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if ((GetAsyncKeyState(primary) & 0x8000) == 0) return fail("the primary button is not pressed");
  // A web view window holds the mouse capture while the button is down. The system's move loop is
  // modal, so it is posted: it starts after the engine's event handler has returned.
  ReleaseCapture();
  POINT cursor{};
  GetCursorPos(&cursor);
  PostMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
  return {};
}

Result<> Win32Window::set_decorations(bool decorations) {
  decorated_ = decorations;
  if (web_) web_->set_decorated(decorations);
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  layout();
  return {};
}

Result<> Win32Window::navigate(const weburl::Url& url) {
  if (!web_) return fail("the window has no web view");
  return web_->navigate(url.href());
}

Result<> Win32Window::set_app_badge(const detail::AppBadge& badge) {
  if (!web_) return fail("the window has no web view");
  web_->set_app_badge(badge);
  return {};
}

Result<WindowSnapshot> Win32Window::snapshot() {
  WindowSnapshot s;
  s.scale_factor = scale();
  RECT window{};
  GetWindowRect(hwnd_, &window);
  RECT client{};
  GetClientRect(hwnd_, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd_, &origin);
  s.outer_x = window.left;
  s.outer_y = window.top;
  s.outer_width = static_cast<unsigned>(window.right - window.left);
  s.outer_height = static_cast<unsigned>(window.bottom - window.top);
  s.inner_x = origin.x;
  s.inner_y = origin.y;
  s.inner_width = static_cast<unsigned>(client.right);
  s.inner_height = static_cast<unsigned>(client.bottom);
  const int length = GetWindowTextLengthW(hwnd_);
  std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(hwnd_, title.data(), length + 1);
  title.resize(static_cast<std::size_t>(length));
  s.title = narrow(title);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  s.maximized = IsZoomed(hwnd_) != FALSE;
  s.minimized = IsIconic(hwnd_) != FALSE;
  s.fullscreen = (style & WS_POPUP) != 0;
  s.focused = GetForegroundWindow() == hwnd_;
  s.decorated = decorated_;
  s.resizable = (style & WS_THICKFRAME) != 0;
  s.visible = IsWindowVisible(hwnd_) != FALSE;
  s.enabled = IsWindowEnabled(hwnd_) != FALSE;
  s.maximizable = (style & WS_MAXIMIZEBOX) != 0;
  s.minimizable = (style & WS_MINIMIZEBOX) != 0;
  s.closable = config_.closable;
  s.always_on_top = (ex_style & WS_EX_TOPMOST) != 0;
  s.theme = config_.theme;
  return s;
}

Result<Monitors> Win32Window::monitors() {
  struct Walk {
    Monitors out;
    HMONITOR current;
  } walk{{}, MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST)};
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        auto* w = reinterpret_cast<Walk*>(data);
        MONITORINFOEXW info{};
        info.cbSize = sizeof(info);
        if (!GetMonitorInfoW(monitor, &info)) return TRUE;
        MonitorInfo m;
        m.name = narrow(info.szDevice);
        m.x = info.rcMonitor.left;
        m.y = info.rcMonitor.top;
        m.width = static_cast<unsigned>(info.rcMonitor.right - info.rcMonitor.left);
        m.height = static_cast<unsigned>(info.rcMonitor.bottom - info.rcMonitor.top);
        if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) w->out.primary = w->out.all.size();
        if (monitor == w->current) w->out.current = w->out.all.size();
        w->out.all.push_back(std::move(m));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  if (walk.out.current) walk.out.all[*walk.out.current].scale_factor = scale();
  return walk.out;
}

Result<std::pair<double, double>> Win32Window::cursor_position() {
  POINT p{};
  if (!GetCursorPos(&p)) return fail("the cursor position is not available");
  return std::pair<double, double>{static_cast<double>(p.x), static_cast<double>(p.y)};
}

Result<> Win32Window::toggle_devtools() {
  if (!web_) return fail("the window has no web view");
  return web_->open_devtools();
}

Result<> Win32Window::post_message(std::string json) {
  if (!web_) return fail("the window has no web view");
  return web_->post_json(json);
}

}  // namespace shell::platform::win32
