// Our COM objects for WebView2's completion and event handlers: IUnknown with a reference count,
// answering QueryInterface for IUnknown and the handler's own IID only, and an Invoke that calls a
// std::function. Handlers run on the UI thread, one at a time.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

#include "platform/win32/wv2_com.hpp"

namespace shell::platform::win32::wv2 {

// IUnknown for our COM objects: a reference count, and QueryInterface answering IUnknown and the
// object's one interface (kIid) only. `Base` is, or derives from, that interface.
template <typename Base, const IID& kIid>
class ComObject : public Base {
 public:
  // Hands out one pointer for both accepted IIDs and takes a reference on it before returning, so
  // a caller that gets S_OK owes a Release. On a refusal the out pointer is set to null, as COM
  // requires, and the count stays as it was.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // Interfaces that Base itself derives from are not answered, apart from IUnknown: the
    // comparison is with kIid alone.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIid)) {
      *out = static_cast<Base*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The pre-increment gives the new count in one atomic step, which is the value returned.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
  // The last Release destroys the object, so it has to live on the heap. For example, a new object
  // has count 1, a holder's AddRef makes it 2, the creator's Release makes it 1, and the holder's
  // Release makes it 0 and deletes it.
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because count_ no longer exists once the object is deleted,
    // and because a second read could see another thread's change.
    ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  // Virtual, so that the delete in Release also destroys the derived object's members. Protected,
  // so that outside code has to go through Release.
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> count_{1};  // the creator's reference
};

// A and B must be the exact parameter types of the interface's Invoke, or the override below does
// not compile.
template <typename Interface, const IID& kIid, typename A, typename B>
class Handler final : public ComObject<Interface, kIid> {
 public:
  using Body = std::function<HRESULT(A, B)>;

  // Returns a handler holding one reference, which the caller releases.
  static Interface* make(Body body) { return new Handler(std::move(body)); }

  // An empty body counts as success, since calling an empty std::function would throw. The
  // arguments are passed on without an AddRef, so a body that keeps an interface pointer beyond
  // the call must take its own reference.
  HRESULT STDMETHODCALLTYPE Invoke(A a, B b) override { return body_ ? body_(a, b) : S_OK; }

 private:
  // Private, so make() is the way to get a handler and each one comes from new, which Release's
  // delete relies on.
  explicit Handler(Body body) : body_(std::move(body)) {}
  // What the body captured lives until the handler's last Release, so a captured ComPtr holds its
  // object that long.
  Body body_;
};

using EnvironmentCompleted = Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                     kIidEnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>;
using ControllerCompleted = Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                    kIidControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using AddScriptCompleted = Handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                                   kIidAddScriptCompletedHandler, HRESULT, LPCWSTR>;
using WebMessageReceived = Handler<ICoreWebView2WebMessageReceivedEventHandler, kIidWebMessageReceivedHandler,
                                   ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>;
using NewWindowRequested = Handler<ICoreWebView2NewWindowRequestedEventHandler, kIidNewWindowRequestedHandler,
                                   ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>;
using ProcessFailed = Handler<ICoreWebView2ProcessFailedEventHandler, kIidProcessFailedHandler,
                              ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;
using NavigationStarting = Handler<ICoreWebView2NavigationStartingEventHandler, kIidNavigationStartingHandler,
                                   ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using NavigationCompleted =
    Handler<ICoreWebView2NavigationCompletedEventHandler, kIidNavigationCompletedHandler, ICoreWebView2*,
            ICoreWebView2NavigationCompletedEventArgs*>;
using DocumentTitleChanged = Handler<ICoreWebView2DocumentTitleChangedEventHandler,
                                     kIidDocumentTitleChangedHandler, ICoreWebView2*, IUnknown*>;
using WindowCloseRequested = Handler<ICoreWebView2WindowCloseRequestedEventHandler,
                                     kIidWindowCloseRequestedHandler, ICoreWebView2*, IUnknown*>;
using ContainsFullScreenElementChanged =
    Handler<ICoreWebView2ContainsFullScreenElementChangedEventHandler,
            kIidContainsFullScreenElementChangedHandler, ICoreWebView2*, IUnknown*>;
using ContentLoading = Handler<ICoreWebView2ContentLoadingEventHandler, kIidContentLoadingHandler,
                               ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*>;
using WebResourceRequested =
    Handler<ICoreWebView2WebResourceRequestedEventHandler, kIidWebResourceRequestedHandler, ICoreWebView2*,
            ICoreWebView2WebResourceRequestedEventArgs*>;
using PermissionRequested =
    Handler<ICoreWebView2PermissionRequestedEventHandler, kIidPermissionRequestedHandler, ICoreWebView2*,
            ICoreWebView2PermissionRequestedEventArgs*>;
using NotificationReceived =
    Handler<ICoreWebView2NotificationReceivedEventHandler, kIidNotificationReceivedHandler, ICoreWebView2*,
            ICoreWebView2NotificationReceivedEventArgs*>;
using NotificationCloseRequested =
    Handler<ICoreWebView2NotificationCloseRequestedEventHandler, kIidNotificationCloseRequestedHandler,
            ICoreWebView2Notification*, IUnknown*>;
using AcceleratorKeyPressed =
    Handler<ICoreWebView2AcceleratorKeyPressedEventHandler, kIidAcceleratorKeyPressedHandler,
            ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs*>;
using MoveFocusRequested = Handler<ICoreWebView2MoveFocusRequestedEventHandler, kIidMoveFocusRequestedHandler,
                                   ICoreWebView2Controller*, ICoreWebView2MoveFocusRequestedEventArgs*>;
using ContextMenuRequested =
    Handler<ICoreWebView2ContextMenuRequestedEventHandler, kIidContextMenuRequestedHandler, ICoreWebView2*,
            ICoreWebView2ContextMenuRequestedEventArgs*>;
using CustomItemSelected = Handler<ICoreWebView2CustomItemSelectedEventHandler, kIidCustomItemSelectedHandler,
                                   ICoreWebView2ContextMenuItem*, IUnknown*>;
using DownloadStarting = Handler<ICoreWebView2DownloadStartingEventHandler, kIidDownloadStartingHandler,
                                 ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs*>;
using ScriptDialogOpening =
    Handler<ICoreWebView2ScriptDialogOpeningEventHandler, kIidScriptDialogOpeningHandler, ICoreWebView2*,
            ICoreWebView2ScriptDialogOpeningEventArgs*>;
using LaunchingExternalUriScheme =
    Handler<ICoreWebView2LaunchingExternalUriSchemeEventHandler, kIidLaunchingExternalUriSchemeHandler,
            ICoreWebView2*, ICoreWebView2LaunchingExternalUriSchemeEventArgs*>;
using BytesReceivedChanged = Handler<ICoreWebView2BytesReceivedChangedEventHandler, kIidBytesReceivedChangedHandler,
                                     ICoreWebView2DownloadOperation*, IUnknown*>;

}  // namespace shell::platform::win32::wv2

namespace shell::platform::win32 {
// Whether the engine took a handler of the program's for `what` (one of its events, as a log line
// names it): when not, says so in one line of the log (wv2.webview.cpp).
bool handler_taken(HRESULT result, const char* what);
}  // namespace shell::platform::win32

namespace shell::platform::win32::wv2 {

// Holds one reference to a COM object and releases it.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already owns, without an AddRef. A borrowed pointer needs an
  // AddRef first, or it is released once too often.
  explicit ComPtr(T* adopted) : p_(adopted) {}
  // A copy takes its own reference. As this suppresses the implicit move constructor, std::move on
  // a ComPtr copies too.
  ComPtr(const ComPtr& other) : p_(other.p_) {
    if (p_ != nullptr) p_->AddRef();
  }
  // The by-value parameter has its reference before the old one is let go, which happens when
  // `other` is destroyed on return. Self-assignment therefore works: a count of 1 goes to 2 for
  // the parameter and back to 1.
  ComPtr& operator=(ComPtr other) {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { reset(); }
  // Does nothing on an empty pointer, so it can be called repeatedly and again by the destructor.
  void reset() {
    if (p_ != nullptr) p_->Release();
    p_ = nullptr;
  }
  // For out parameters: the old reference is released first because the callee overwrites the
  // pointer. What the callee stores must carry a reference, which this object then owns.
  T** put() {
    reset();
    return &p_;
  }
  // Borrowed: no reference is added, so the result must not be released by the caller, nor used
  // after this object lets go unless something else holds the object.
  T* get() const { return p_; }
  // There is no null check here, so test the pointer before using it.
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// A string the callee allocated with CoTaskMemAlloc, freed when this goes.
class CoString {
 public:
  CoString() = default;
  // Not copyable, because two owners would free the same block twice.
  CoString(const CoString&) = delete;
  CoString& operator=(const CoString&) = delete;
  // CoTaskMemFree accepts null, so an object that was never filled needs no check.
  ~CoString() { CoTaskMemFree(p_); }
  LPWSTR* put() {
    CoTaskMemFree(p_);
    // Cleared so that a callee which fails without writing leaves null, not the freed block, for
    // the destructor to free again.
    p_ = nullptr;
    return &p_;
  }
  // Never returns null: with no string held the result is an empty one, so callers can build a
  // std::wstring from it directly. The pointer is good until the next put() or the end of this
  // object.
  [[nodiscard]] const wchar_t* get() const { return p_ != nullptr ? p_ : L""; }

 private:
  LPWSTR p_ = nullptr;
};

}  // namespace shell::platform::win32::wv2
