/*
 * Gives a page's new-window requests windows of the program's own and holds them to narrow rules
 * until they go. The core judges a request; an allowed one gets a hidden window and joins the list
 * while its controller is made. When that arrives, the event handlers are attached, then the view
 * is handed to the engine, then the window is shown. The list is the shared state: later callbacks
 * look their popup up in it, because it may have closed in between. Closing takes a popup off the
 * list first, then closes those it opened, and leaves the destruction to a posted task.
 */
#include <windows.h>

#include <algorithm>

#include "core/log/page_log.hpp"
#include "core/runtime/page_message.hpp"
#include "platform/win32/win32_ui.hpp"
#include "platform/win32/win32_window_icons.hpp"
#include "platform/win32/wv2_popups.hpp"

namespace shell::platform::win32 {

using namespace wv2;

namespace {

constexpr wchar_t kPopupClass[] = L"ShellPopupWindow";

// Milliseconds since the system started, not the time of day: setting the clock does not move it,
// and at 64 bits it does not wrap after some 49 days as the 32-bit count does.
std::int64_t now_ms() {
  return static_cast<std::int64_t>(GetTickCount64());
}

// A rectangle in logical pixels at `dpi`.
detail::PopupRect logical(const RECT& r, UINT dpi) {
  // The size is scaled from the physical size, not from the scaled edges, so it does not vary with
  // position by rounding. At 144 dpi a left edge of 150 and a right edge of 1350 give x 100 and
  // width 800.
  return {MulDiv(r.left, 96, static_cast<int>(dpi)), MulDiv(r.top, 96, static_cast<int>(dpi)),
          MulDiv(r.right - r.left, 96, static_cast<int>(dpi)),
          MulDiv(r.bottom - r.top, 96, static_cast<int>(dpi))};
}

}  // namespace

// One popup from its request to its destruction. The controller and the view stay empty until
// on_controller, so whatever may run earlier has to test them. Each is allocated on its own, so
// its address holds while the list grows and callbacks can carry it.
struct Wv2Popups::Popup {
  HWND hwnd = nullptr;
  ICoreWebView2* opener = nullptr;  // the web view that asked for it (compared only, never called)
  std::string url;
  ComPtr<ICoreWebView2NewWindowRequestedEventArgs>
      args;  // held with its deferral until the view is handed over
  ComPtr<ICoreWebView2Deferral> deferral;
  ComPtr<ICoreWebView2Environment> environment;  // the opener's, in which its own popups are made too
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
  std::unique_ptr<OriginStrip> strip;
  WindowIcons icons;  // the program's, as the main window has them
  // Set once the window is on screen; close() writes its log line only then, so a popup that never
  // opened is not reported as closed.
  bool shown = false;
};

// Starts from the defaults and overwrites what the engine can tell. A size counts only when width
// and height are both readable and above zero; half a size is taken as none.
detail::RequestedFeatures requested_features(ICoreWebView2NewWindowRequestedEventArgs* args) {
  detail::RequestedFeatures features;
  ComPtr<ICoreWebView2WindowFeatures> asked;
  if (FAILED(args->get_WindowFeatures(asked.put())) || !asked) return features;
  BOOL has_size = FALSE;
  UINT32 width = 0;
  UINT32 height = 0;
  if (SUCCEEDED(asked->get_HasSize(&has_size)) && has_size != FALSE && SUCCEEDED(asked->get_Width(&width)) &&
      SUCCEEDED(asked->get_Height(&height)) && width > 0 && height > 0) {
    // Capped while still unsigned: 4000000000 would turn negative as an int, and here becomes
    // 100000, which leaves room for adding the frame and scaling by dpi.
    features.width = static_cast<int>(std::min<UINT32>(width, 100000));
    features.height = static_cast<int>(std::min<UINT32>(height, 100000));
  }
  // A bar is shown unless the engine says it is not.
  auto shown = [](HRESULT hr, BOOL value) { return FAILED(hr) || value != FALSE; };
  BOOL value = TRUE;
  HRESULT hr = asked->get_ShouldDisplayMenuBar(&value);
  features.menu_bar = shown(hr, value);
  value = TRUE;
  hr = asked->get_ShouldDisplayStatus(&value);
  features.status_bar = shown(hr, value);
  value = TRUE;
  hr = asked->get_ShouldDisplayToolbar(&value);
  features.toolbar = shown(hr, value);
  value = TRUE;
  hr = asked->get_ShouldDisplayScrollBars(&value);
  features.scrollbars = shown(hr, value);
  return features;
}

// The address of the document that asked, by which the request is judged. Where the runtime can
// name the asking frame, only that answer counts: falling back to the top document would judge an
// unknown frame as if it were the page around it.
std::string requester_of(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) {
  ComPtr<ICoreWebView2NewWindowRequestedEventArgs3> later;
  if (SUCCEEDED(
          args->QueryInterface(kIidNewWindowRequestedEventArgs3, reinterpret_cast<void**>(later.put()))) &&
      later) {
    ComPtr<ICoreWebView2FrameInfo> frame;
    CoString source;
    if (SUCCEEDED(later->get_OriginalSourceFrameInfo(frame.put())) && frame &&
        SUCCEEDED(frame->get_Source(source.put())))
      return narrow(source.get());
    return {};  // the engine tells the frame, but not this time: the asker cannot be told
  }
  // An older runtime names no frame, so the address of the view's top document stands for the
  // asker.
  CoString source;
  if (sender != nullptr && SUCCEEDED(sender->get_Source(source.put()))) return narrow(source.get());
  return {};
}

// The limiter and the backend are kept by pointer and must outlive this object. The window class
// is registered here, before make() can create a window of it.
Wv2Popups::Wv2Popups(HWND owner, detail::NavigationRules rules, detail::NewWindowLimiter& limiter,
                     Backend& backend, std::function<void(const std::string&)> open_outside)
    : owner_(owner),
      rules_(std::move(rules)),
      limiter_(&limiter),
      backend_(&backend),
      open_outside_(std::move(open_outside)) {
  register_window_class(kPopupClass, &Wv2Popups::popup_proc, CS_HREDRAW | CS_VREDRAW,
                        LoadCursorW(nullptr, IDC_ARROW));
}

// The flag goes down first, so that close() destroys each window at once instead of posting. The
// front is taken anew each time because one close can remove several entries.
Wv2Popups::~Wv2Popups() {
  *alive_ = false;
  while (!popups_.empty()) close(popups_.front().get(), "the main window closed");
}

// Each way out has to answer the event, or the engine opens a popup of its own. Here that is
// put_Handled; on the popup path make() takes over the duty.
void Wv2Popups::request(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args,
                        ICoreWebView2Environment* environment) {
  CoString uri;
  if (FAILED(args->get_Uri(uri.put()))) {
    args->put_Handled(TRUE);
    return;
  }
  const std::string url = narrow(uri.get());
  BOOL user = FALSE;
  // An unreadable gesture counts as none, the stricter reading.
  if (FAILED(args->get_IsUserInitiated(&user))) user = FALSE;
  const detail::RequestedFeatures features = requested_features(args);
  const std::string opener = requester_of(sender, args);
  // The count includes popups still waiting for their controller, so a burst of requests cannot
  // slip past a limit while none is on screen yet.
  const detail::NewWindowRequest asked{url, opener, user != FALSE, detail::asks_for_popup(features),
                                       popups_.size()};
  const detail::NewWindow decision = detail::decide_new_window(rules_, asked, *limiter_, now_ms());
  switch (decision) {
    case detail::NewWindow::popup:
      // There is no environment when the asking popup has already left the list; the request then
      // ends as a refusal below.
      if (environment != nullptr) {
        make(sender, args, environment, features, url);
        return;
      }
      break;
    case detail::NewWindow::open_outside:
      // No window of the program, and the engine's own popup never opens.
      args->put_Handled(TRUE);
      open_outside_(url);
      return;
    case detail::NewWindow::reserve:  // the engine always names the asker, so no blank popup waits
    case detail::NewWindow::refuse:
      break;
  }
  args->put_Handled(TRUE);
  detail::page_log("shell: refused a new window for `" + detail::escape_for_log(url) + "` (" +
                   (user != FALSE ? "asked by `" + detail::escape_for_log(opener) + "`" : "no user gesture") +
                   ")");
}

// The order matters: the deferral before anything is made, the window before the controller that
// lives in it, and the list entry before the controller is asked for, since on_controller accepts
// only listed popups.
void Wv2Popups::make(ICoreWebView2* opener, ICoreWebView2NewWindowRequestedEventArgs* args,
                     ICoreWebView2Environment* environment, const detail::RequestedFeatures& features,
                     const std::string& url) {
  // Centred on the main window, inside the work area of its monitor, all in logical pixels; the
  // size asked for is the page's, the strip and the frame come around it.
  const UINT dpi = GetDpiForWindow(owner_) != 0 ? GetDpiForWindow(owner_) : 96;
  RECT owner_rect{};
  GetWindowRect(owner_, &owner_rect);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST), &monitor);
  // Adjusting an empty rectangle yields the frame alone. If it is 24 pixels wide at 144 dpi, that
  // is 16 logical pixels, and a page asking for 500 gets a window of 516.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
  const int frame_width = MulDiv(frame.right - frame.left, 96, static_cast<int>(dpi));
  const int frame_height = MulDiv(frame.bottom - frame.top, 96, static_cast<int>(dpi)) + OriginStrip::kHeight;
  // A size the page did not give stays absent, so that place_popup can tell it from a real one.
  auto framed = [](std::optional<int> size, int extra) -> std::optional<int> {
    return size ? std::optional<int>(*size + extra) : std::nullopt;
  };
  const detail::PopupRect place =
      detail::place_popup(logical(owner_rect, dpi), framed(features.width, frame_width),
                          framed(features.height, frame_height), logical(monitor.rcWork, dpi));
  // The way back for CreateWindowExW, at the same dpi: 516 logical pixels become 774 at 144 dpi.
  auto physical = [dpi](int value) { return MulDiv(value, static_cast<int>(dpi), 96); };

  auto popup = std::make_unique<Popup>();
  Popup* raw = popup.get();
  raw->opener = opener;
  raw->url = url;
  // The engine waits for the web view until the deferral completes; the opener's window.open
  // returns the popup's window then. Without one, nothing can be handed over later.
  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(deferral.put())) || !deferral) {
    args->put_Handled(TRUE);
    detail::page_log("shell: a popup window could not be made (the request cannot wait)");
    return;
  }
  raw->deferral = deferral;
  // The ComPtr takes over the reference added here; without it the caller's own reference would be
  // released with the popup.
  environment->AddRef();
  raw->environment = ComPtr<ICoreWebView2Environment>(environment);
  // Passing the main window makes it the owner: the popup stays above it and is destroyed with it.
  // The last argument reaches popup_proc in WM_NCCREATE. The window has no WS_VISIBLE, so nothing
  // shows until the view is ready.
  raw->hwnd = CreateWindowExW(0, kPopupClass, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, physical(place.x),
                              physical(place.y), physical(place.width), physical(place.height), owner_,
                              nullptr, GetModuleHandleW(nullptr), this);
  // The popup is not listed yet and goes with the local pointer, but the deferral must still be
  // completed, or the opener would be left waiting.
  if (raw->hwnd == nullptr) {
    args->put_Handled(TRUE);
    deferral->Complete();
    return;
  }
  raw->icons.apply(raw->hwnd);
  // Any address at all in its strip (a popup has no origin of its own), and no way "back".
  raw->strip = std::make_unique<OriginStrip>(raw->hwnd, detail::NavigationRules{}, std::string(),
                                             std::function<void()>());
  args->AddRef();
  raw->args = ComPtr<ICoreWebView2NewWindowRequestedEventArgs>(args);
  popups_.push_back(std::move(popup));
  std::weak_ptr<bool> alive = alive_;
  // The raw pointer may outlive its popup. That is allowed because on_controller only compares it
  // with the list before using it.
  auto* handler = ControllerCompleted::make([this, alive, raw](HRESULT error, ICoreWebView2Controller* made) {
    if (!alive.expired()) on_controller(raw, error, made);
    return S_OK;
  });
  const HRESULT hr = environment->CreateCoreWebView2Controller(raw->hwnd, handler);
  handler->Release();
  // A call that fails at once takes the same path as a late failure, so the request is answered
  // and the popup removed in one place.
  if (FAILED(hr)) on_controller(raw, hr, nullptr);
}

// Until this search succeeds the popup pointer may dangle and must not be followed. If the popup
// has closed, close() has already answered the request.
void Wv2Popups::on_controller(Popup* popup, HRESULT error, ICoreWebView2Controller* controller) {
  if (std::none_of(popups_.begin(), popups_.end(), [popup](const auto& p) { return p.get() == popup; }))
    return;  // closed meanwhile
  // Taken out of the popup, so that a close() further down finds nothing to answer and the
  // deferral is completed only once. The answer has to be set before finish(), which lets the
  // engine go on with it.
  ComPtr<ICoreWebView2NewWindowRequestedEventArgs> args = popup->args;
  ComPtr<ICoreWebView2Deferral> deferral = popup->deferral;
  popup->args.reset();
  popup->deferral.reset();
  auto finish = [&deferral] {
    if (deferral) deferral->Complete();
  };
  if (FAILED(error) || controller == nullptr) {
    if (args) args->put_Handled(TRUE);
    finish();
    close(popup, nullptr);
    detail::page_log("shell: a popup window could not be made");
    return;
  }
  controller->AddRef();
  popup->controller = ComPtr<ICoreWebView2Controller>(controller);
  if (FAILED(controller->get_CoreWebView2(popup->view.put())) || !popup->view) {
    if (args) args->put_Handled(TRUE);
    finish();
    close(popup, nullptr);
    return;
  }
  ICoreWebView2* view = popup->view.get();
  ComPtr<ICoreWebView2Settings> settings;
  // Settings take effect with the next navigation, so they are made before the view is handed over
  // and its first document loads.
  if (SUCCEEDED(view->get_Settings(settings.put())) && settings) {
    // No way into the program from the page: no messages, no host objects.
    settings->put_IsWebMessageEnabled(FALSE);
    settings->put_AreHostObjectsAllowed(FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
  }
  // The popup's events, each handed on while the popups live. No page script is added and no
  // message is listened to.
  std::weak_ptr<bool> alive = alive_;
  // One token serves all the handlers: none is removed singly, they go with the view.
  EventToken token{};
  // Without the handlers that hold the popup to its rules, it does not open.
  bool ruled = true;
  // The view holds its own reference to a handler, hence the Release after each add. An address
  // that cannot be read is cancelled like a forbidden one.
  auto* starting = NavigationStarting::make([](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* a) {
    CoString uri;
    const bool known = SUCCEEDED(a->get_Uri(uri.put()));
    const std::string url = narrow(uri.get());
    if (known && detail::popup_may_navigate(url)) return S_OK;
    a->put_Cancel(TRUE);
    detail::page_log("shell: cancelled a navigation of a popup to `" + detail::escape_for_log(url) + "`");
    return S_OK;
  });
  // The call stands left of the && so that it runs even when an earlier handler was refused.
  ruled = handler_taken(view->add_NavigationStarting(starting, &token), "a popup's navigations") && ruled;
  starting->Release();
  auto* frames = NavigationStarting::make([](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* a) {
    CoString uri;
    const bool known = SUCCEEDED(a->get_Uri(uri.put()));
    if (!known || !detail::frame_may_load(narrow(uri.get()))) a->put_Cancel(TRUE);
    return S_OK;
  });
  ruled = handler_taken(view->add_FrameNavigationStarting(frames, &token), "a popup's frames' navigations") &&
          ruled;
  frames->Release();
  auto* requests = NewWindowRequested::make(
      [this, alive](ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* a) {
        // The request must be answered even with the popups gone, or the engine would open its own
        // window.
        if (alive.expired()) {
          a->put_Handled(TRUE);
          return S_OK;
        }
        // A popup may ask for popups too: they are made in its environment, with its view as their
        // opener, and so close along with it.
        Popup* from = find(sender);
        request(sender, a, from != nullptr ? from->environment.get() : nullptr);
        return S_OK;
      });
  ruled = handler_taken(view->add_NewWindowRequested(requests, &token), "a popup's new windows") && ruled;
  requests->Release();
  // This handler, the title's and the new documents' do not count towards ruled: a popup opens
  // without them.
  auto* closing = WindowCloseRequested::make([this, alive](ICoreWebView2* sender, IUnknown*) {
    if (!alive.expired()) close(find(sender), "its page closed it");
    return S_OK;
  });
  handler_taken(view->add_WindowCloseRequested(closing, &token), "a popup's closing");
  closing->Release();
  auto* permissions =
      PermissionRequested::make([](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* a) {
        a->put_State(kPermissionDeny);  // a popup is for a sign-in: no notifications, devices, places
        return S_OK;
      });
  ruled =
      handler_taken(view->add_PermissionRequested(permissions, &token), "a popup's permission requests") &&
      ruled;
  permissions->Release();
  auto* title = DocumentTitleChanged::make([this, alive](ICoreWebView2* sender, IUnknown*) {
    if (alive.expired()) return S_OK;
    Popup* p = find(sender);
    CoString text;
    if (p != nullptr && SUCCEEDED(sender->get_DocumentTitle(text.put()))) SetWindowTextW(p->hwnd, text.get());
    return S_OK;
  });
  handler_taken(view->add_DocumentTitleChanged(title, &token), "a popup's title");
  title->Release();
  auto* loading =
      ContentLoading::make([this, alive](ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs*) {
        if (alive.expired()) return S_OK;
        Popup* p = find(sender);
        if (p == nullptr) return S_OK;
        CoString source;
        // The strip says whether its place in the window changed; only then is the page laid out
        // again.
        if (SUCCEEDED(sender->get_Source(source.put())) && p->strip->committed(narrow(source.get()))) fit(*p);
        close_opened_by(sender, "the document that opened it went away");
        return S_OK;
      });
  handler_taken(view->add_ContentLoading(loading, &token), "a popup's new documents");
  loading->Release();

  // The page's own document is the one the engine loads into it once it has the view. The runtime
  // may refuse the view: then the request is answered with no window, and the popup goes.
  if (!ruled) {
    if (args) args->put_Handled(TRUE);
    finish();
    close(popup, nullptr);
    return;
  }
  // Setting the new window is itself the answer, so Handled is needed only when the engine refuses
  // the view.
  if (args && FAILED(args->put_NewWindow(view))) {
    args->put_Handled(TRUE);
    finish();
    close(popup, nullptr);
    detail::page_log("shell: a popup window could not be made (the engine refused its web view)");
    return;
  }
  finish();
  // The strip gets a first address before the layout, as no document has committed yet; the page's
  // own follows with its ContentLoading.
  popup->strip->committed("about:blank");
  fit(*popup);
  controller->put_IsVisible(TRUE);
  ShowWindow(popup->hwnd, SW_SHOWNORMAL);
  popup->shown = true;
  controller->MoveFocus(kMoveFocusProgrammatic);
  detail::page_log("shell: opened a popup window for `" + detail::escape_for_log(popup->url) + "`");
}

// The strip takes its part of the client area and returns what is left for the page. WM_SIZE can
// come before there is a controller, hence the test.
void Wv2Popups::fit(Popup& popup) {
  RECT client{};
  GetClientRect(popup.hwnd, &client);
  const RECT page = popup.strip ? popup.strip->place(client) : client;
  if (popup.controller) popup.controller->put_Bounds(page);
}

Wv2Popups::Popup* Wv2Popups::find(HWND hwnd) {
  for (auto& popup : popups_) {
    if (popup->hwnd == hwnd) return popup.get();
  }
  return nullptr;
}

// The view must not be null: a popup still waiting for its controller has a null view and would
// match.
Wv2Popups::Popup* Wv2Popups::find(ICoreWebView2* view) {
  for (auto& popup : popups_) {
    if (popup->view.get() == view) return popup.get();
  }
  return nullptr;
}

void Wv2Popups::committed(ICoreWebView2* view) {
  close_opened_by(view, "the document that opened it went away");
}

// The search starts over after each close, because closing erases from the list and can take
// further popups with it, which leaves iterators stale. It ends because each round removes at
// least one entry.
void Wv2Popups::close_opened_by(ICoreWebView2* opener, const char* why) {
  for (;;) {
    auto it =
        std::find_if(popups_.begin(), popups_.end(), [opener](const auto& p) { return p->opener == opener; });
    if (it == popups_.end()) return;
    close(it->get(), why);
  }
}

// Closing twice does no harm: the entry leaves the list before anything else, so a second or
// nested call finds nothing. If A opened B, closing A erases A, closes B and posts its
// destruction, then posts A's. A null reason means no log line.
void Wv2Popups::close(Popup* target, const char* why) {
  auto it =
      std::find_if(popups_.begin(), popups_.end(), [target](const auto& p) { return p.get() == target; });
  if (it == popups_.end()) return;
  // Shared, so that the posted task can be copied and keeps the popup alive until it has run.
  std::shared_ptr<Popup> popup = std::move(*it);
  popups_.erase(it);
  if (popup->view) close_opened_by(popup->view.get(), why);
  if (why != nullptr && popup->shown)
    detail::page_log("shell: closed a popup window (" + std::string(why) + ")");
  // A request still waiting for this web view gets none.
  if (popup->args) popup->args->put_Handled(TRUE);
  if (popup->deferral) popup->deferral->Complete();
  popup->args.reset();
  popup->deferral.reset();
  if (popup->hwnd != nullptr) {
    // Cut off from this object: messages until the destruction go to the default procedure, even
    // if this object is gone by then.
    SetWindowLongPtrW(popup->hwnd, GWLP_USERDATA, 0);
    ShowWindow(popup->hwnd, SW_HIDE);
  }
  // Out of sight now; the web view and its window go once the engine's event that led here has
  // returned (or at once, with the main window).
  auto destroy = [popup] {
    // The task captures the popup alone, not this object, so it can run later than the destructor.
    // The controller is closed while its parent window still exists.
    if (popup->controller) popup->controller->Close();
    popup->view.reset();
    popup->controller.reset();
    popup->strip.reset();
    if (popup->hwnd != nullptr) DestroyWindow(popup->hwnd);
    popup->hwnd = nullptr;
  };
  if (*alive_) {
    backend_->post(destroy);
  } else {
    destroy();
  }
}

// The object's pointer is stored at WM_NCCREATE; messages before that find none. During creation
// the window is not listed either, so they all get the default handling, which WM_NCCREATE needs
// to succeed.
LRESULT CALLBACK Wv2Popups::popup_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Wv2Popups*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  Popup* popup = self != nullptr ? self->find(hwnd) : nullptr;
  if (popup == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_CLOSE:
      // Not passed on: the default handling would destroy the window at once, while its web view
      // still lives in it.
      self->close(popup, "the user closed it");
      return 0;
    case WM_SIZE:
      self->fit(*popup);
      return 0;
    case WM_MOVE:
      // The engine places its own small windows, such as drop-down lists, by screen position and
      // does not notice the parent's move by itself.
      if (popup->controller) popup->controller->NotifyParentWindowPositionChanged();
      return 0;
    case WM_SETFOCUS:
      // The focus lands on the frame window and is handed to the page, or typing would not reach
      // it.
      if (popup->controller && !IsIconic(hwnd)) popup->controller->MoveFocus(kMoveFocusProgrammatic);
      return 0;
    case WM_DPICHANGED: {
      popup->icons.apply(hwnd, LOWORD(wparam));
      // The system's suggested rectangle keeps the window's apparent size at the new dpi. The
      // resize sends WM_SIZE, which lays out the strip and the page.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace shell::platform::win32
