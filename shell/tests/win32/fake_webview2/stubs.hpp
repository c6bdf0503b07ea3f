// Every method of our WebView2 interface declarations, answering E_NOTIMPL: the base of the fake
// runtime's objects, which override what the program uses. Written from wv2_com.hpp (a method
// added there fails to compile here until it is added).
#pragma once

#include "platform/win32/wv2_com.hpp"

namespace fake_webview2 {

using namespace shell::platform::win32::wv2;

// Supplies the do-nothing layer between our WebView2 interface declarations and the fake runtime's
// objects. Each class template takes the interface it implements as its parameter, and a versioned
// class passes that parameter down to the class for the older version, so an object ends up with a
// single interface base. The classes hold no fields, and their methods neither write to out
// parameters nor keep or call handlers, so a call leaves nothing behind but its result.
// QueryInterface, AddRef and Release are not defined here, so the object built on top has to
// supply them.
template <typename Interface = ICoreWebView2Environment>
class StubEnvironment : public Interface {
 public:
  // The controller is delivered through the handler, not through a return value. The stub does not
  // call the handler, so a caller that ignored the result would wait for a completion that does
  // not come. An override that accepts the call takes on the duty of invoking the handler.
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND /*parent*/, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* /*handler*/) override {
    return E_NOTIMPL;
  }
  // The response leaves as a plain IUnknown, and StubWebResourceRequestedEventArgs::put_Response
  // takes the same type back, so it can travel from one to the other without either stub naming an
  // interface for it. On this failing answer the out pointer stays unwritten, and a caller has to
  // check the result before using it.
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* /*content*/, int /*status*/,
                                                      LPCWSTR /*reason*/, LPCWSTR /*headers*/,
                                                      IUnknown** /*response*/) override {
    return E_NOTIMPL;
  }
  // By WebView2 convention a string returned through LPWSTR* belongs to the caller, who frees it
  // with CoTaskMemFree. An override of this or another LPWSTR* getter therefore has to allocate
  // its result with CoTaskMemAlloc; returning a literal or a pointer into a member would corrupt
  // the heap when the caller frees it.
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* /*version*/) override { return E_NOTIMPL; }
  // Subscribing fails without setting the token, so the caller's token keeps whatever value it
  // had. An override that accepts the handler must AddRef it to keep it past the call, and must
  // write a token that the matching remove_ method can use to find it again. The same applies to
  // the other add_ and remove_ pairs.
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(IUnknown* /*handler*/,
                                                           EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventToken /*token*/) override {
    return E_NOTIMPL;
  }
};

// StubEnvironment9<> derives from StubEnvironment<ICoreWebView2Environment9>, which derives from
// ICoreWebView2Environment9. Had the older stub been fixed to its own interface, inheriting from
// both it and the newer interface would give two separate copies of the old methods, with one copy
// left unimplemented.
template <typename Interface = ICoreWebView2Environment9>
class StubEnvironment9 : public StubEnvironment<Interface> {
 public:
  // The number is the zero-based place in the interface's method table: IUnknown takes 0 to 2 and
  // the five methods of StubEnvironment take 3 to 7, which gives 8 here. The run goes on to 18.
  // These entries take no parameters and just hold their place. To override one that needs its
  // arguments, give it the full signature in wv2_com.hpp and here at the same time, without moving
  // it there, because later entries depend on its position.
  HRESULT STDMETHODCALLTYPE slot8_CreateWebResourceRequest() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot9_CreateCoreWebView2CompositionController() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot10_CreateCoreWebView2PointerInfo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot11_GetAutomationProviderForWindow() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot12_add_BrowserProcessExited() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot13_remove_BrowserProcessExited() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot14_CreatePrintSettings() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot15_get_UserDataFolder() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot16_add_ProcessInfosChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot17_remove_ProcessInfosChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot18_GetProcessInfos() override { return E_NOTIMPL; }
  // Follows slot 18, so it sits at place 19, with its real parameters because the names with slot
  // numbers are the ones declared without any. An override hands out an object of the kind
  // StubContextMenuItem is the base for, holding a reference that the caller will release.
  HRESULT STDMETHODCALLTYPE CreateContextMenuItem(LPCWSTR /*label*/, IStream* /*icon*/, ContextMenuItemKind /*kind*/,
                                                  ICoreWebView2ContextMenuItem** /*item*/) override {
    return E_NOTIMPL;
  }
};

// The window side of a browser: visibility, bounds, zoom, focus and the parent window go through
// here, while page content is reached through get_CoreWebView2. A fake that gets as far as showing
// a page needs at least that getter overridden, since the stub leaves the view pointer unwritten.
template <typename Interface = ICoreWebView2Controller>
class StubController : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* /*visible*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL /*visible*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* /*bounds*/) override { return E_NOTIMPL; }
  // RECT is passed by value on the way in and through a pointer on the way out. Both forms are
  // part of the binary signature, so changing one to the other here alone makes override fail to
  // compile.
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT /*bounds*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* /*zoom*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double /*zoom*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(IUnknown* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventToken /*token*/) override { return E_NOTIMPL; }
  // A second way to change what put_Bounds and put_ZoomFactor change. An override that records
  // bounds or zoom in those two has to record them here as well, or the getters will report old
  // values after a combined call.
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT /*bounds*/, double /*zoom*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason /*reason*/) override { return E_NOTIMPL; }
  // The handler has its own interface type here, so an override can store it and call Invoke on it
  // directly. The neighbouring add_GotFocus and add_LostFocus receive a bare IUnknown, and an
  // override that wants to raise those events must first get from it to the handler's interface.
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* /*handler*/,
                                                   EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_GotFocus(IUnknown* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_LostFocus(IUnknown* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
      ICoreWebView2AcceleratorKeyPressedEventHandler* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* /*parent*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND /*parent*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Close() override { return E_NOTIMPL; }
  // By the COM rule for out parameters, an override has to AddRef the view before storing it here,
  // because the caller releases what it receives. Without that, the caller's release would destroy
  // the view while the controller still refers to it.
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** /*view*/) override { return E_NOTIMPL; }
};

// Adds the background colour pair on top of StubController. Interface must offer these two methods
// as well as the older ones: StubController2<ICoreWebView2Controller> would not compile, since
// there would be nothing for the two overrides to match.
template <typename Interface = ICoreWebView2Controller2>
class StubController2 : public StubController<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(Color* /*color*/) override { return E_NOTIMPL; }
  // Color travels by value, like RECT in put_Bounds, so its size and field order are part of the
  // call's binary layout and not just a matter of naming.
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color /*color*/) override { return E_NOTIMPL; }
};

// The page side of a browser: navigation, scripts, messages and most page events. Counted in the
// order listed, get_Settings takes place 3, right after IUnknown, and remove_WindowCloseRequested
// takes place 60, which is why the numbered names in StubWebView19 start at 61. The order of the
// overrides in this class does not affect the table; the order in the interface declaration does.
template <typename Interface = ICoreWebView2>
class StubWebView : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** /*settings*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* /*uri*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR /*uri*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR /*html*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* /*handler*/,
                                                   EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(IUnknown* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_SourceChanged(IUnknown* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(IUnknown* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventToken /*token*/) override { return E_NOTIMPL; }
  // The handler arrives as a bare IUnknown although the event's arguments have stubs of their own
  // further down. To raise the event, an override must turn this pointer into the handler
  // interface itself. The same holds for add_ContentLoading.
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(IUnknown* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken /*token*/) override { return E_NOTIMPL; }
  // Takes the same handler type as add_NavigationStarting, so the type does not tell main-page
  // handlers from frame handlers. An override of both should keep two lists; with a single one, a
  // handler registered for frames would also see navigations of the main page.
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventToken /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(IUnknown* /*handler*/,
                                                         EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventToken /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* /*handler*/,
                                                    EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* /*handler*/,
                                                    EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* /*handler*/,
                                              EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken /*token*/) override { return E_NOTIMPL; }
  // The id that RemoveScriptToExecuteOnDocumentCreated expects is delivered through the handler.
  // As the stub does not call it, the caller gets no id, and an override of the remove method is
  // of use only together with an override of this one.
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR /*script*/,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* /*handler*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR /*id*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR /*script*/, IUnknown* /*handler*/) override {
    return E_NOTIMPL;
  }
  // The format is a raw 32-bit integer, the width of a COM enumeration, so the argument layout is
  // the same as with a named enumeration type. The other std::int32_t parameters in these classes
  // follow the same pattern.
  HRESULT STDMETHODCALLTYPE CapturePreview(std::int32_t /*format*/, IStream* /*stream*/,
                                           IUnknown* /*handler*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Reload() override { return E_NOTIMPL; }
  // Messages to the page can leave by this method or by PostWebMessageAsString. They are separate
  // entries and neither stub calls the other, so a fake that wants to see all such traffic has to
  // override both.
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR /*json*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR /*text*/) override { return E_NOTIMPL; }
  // The opposite direction to the two post methods: messages from the page reach the program
  // through this handler. To send one, an override keeps the handler and later invokes it with an
  // object based on StubWebMessageReceivedEventArgs.
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* /*handler*/,
                                                   EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR /*method*/, LPCWSTR /*parameters*/,
                                                       IUnknown* /*handler*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* /*id*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* /*can*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* /*can*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoBack() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoForward() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR /*event*/,
                                                             IUnknown** /*receiver*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
  // The event that lets the program decide what a page's request for a new window leads to. Its
  // arguments carry the decision back, so the fake has to read them after the handler returns, or
  // after the deferral completes if one was taken.
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* /*handler*/,
                                                   EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(
      ICoreWebView2DocumentTitleChangedEventHandler* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* /*title*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR /*name*/, VARIANT* /*object*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR /*name*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(IUnknown* /*handler*/,
                                                                 EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventToken /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* /*contains*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(IUnknown* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken /*token*/) override { return E_NOTIMPL; }
  // In WebView2 a handler added with add_WebResourceRequested is called just for requests that
  // match a filter added here, so a fake that serves requests needs both methods overridden. The
  // context is a raw integer here but a WebResourceContext in
  // StubWebResourceRequestedEventArgs::get_ResourceContext, so comparing the two takes a cast.
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR /*uri*/,
                                                          std::int32_t /*context*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR /*uri*/,
                                                             std::int32_t /*context*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(IUnknown* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventToken /*token*/) override { return E_NOTIMPL; }
};

// Covers places 61 to 120 in one step, so Interface has to offer that whole range; an interface
// for some version in between fails on the first override it lacks. That error appears where the
// template is instantiated, because the base depends on the template parameter and cannot be
// checked before.
template <typename Interface = ICoreWebView2_19>
class StubWebView19 : public StubWebView<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE slot61_add_WebResourceResponseReceived() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot62_remove_WebResourceResponseReceived() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot63_NavigateWithWebResourceRequest() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot64_add_DOMContentLoaded() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot65_remove_DOMContentLoaded() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot66_get_CookieManager() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot67_get_Environment() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot68_TrySuspend() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot69_Resume() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot70_get_IsSuspended() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot71_SetVirtualHostNameToFolderMapping() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot72_ClearVirtualHostNameToFolderMapping() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot73_add_FrameCreated() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot74_remove_FrameCreated() override { return E_NOTIMPL; }
  // This pair takes places 75 and 76, between slot74 and slot77. Methods with full signatures drop
  // the number from their names, but they still count, and leaving them out of the count would
  // shift the later numbers by two.
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* /*handler*/,
                                                 EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot77_add_ClientCertificateRequested() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot78_remove_ClientCertificateRequested() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot79_OpenTaskManagerWindow() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot80_PrintToPdf() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot81_add_IsMutedChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot82_remove_IsMutedChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot83_get_IsMuted() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot84_put_IsMuted() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot85_add_IsDocumentPlayingAudioChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot86_remove_IsDocumentPlayingAudioChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot87_get_IsDocumentPlayingAudio() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot88_add_IsDefaultDownloadDialogOpenChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot89_remove_IsDefaultDownloadDialogOpenChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot90_get_IsDefaultDownloadDialogOpen() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot91_OpenDefaultDownloadDialog() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot92_CloseDefaultDownloadDialog() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot93_get_DefaultDownloadDialogCornerAlignment() override { return E_NOTIMPL; }
  // Place 94. The setter has its real parameter while the getter before it, slot93, has none. An
  // override can therefore record the corner the program asks for, but cannot hand it back through
  // the getter as that is declared.
  HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogCornerAlignment(std::int32_t /*corner*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE slot95_get_DefaultDownloadDialogMargin() override { return E_NOTIMPL; }
  // Place 96, again a full setter beside a getter without parameters. The margin is a POINT passed
  // by value, so an override can keep a plain copy of it with no question of ownership.
  HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogMargin(POINT /*margin*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot97_add_BasicAuthenticationRequested() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot98_remove_BasicAuthenticationRequested() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot99_CallDevToolsProtocolMethodForSession() override { return E_NOTIMPL; }
  // This pair takes places 100 and 101. An override that raises the event needs an object based on
  // StubContextMenuRequestedEventArgs, which in turn leads to the stubs for the menu items and the
  // target.
  HRESULT STDMETHODCALLTYPE add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler* /*handler*/,
                                                     EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot102_add_StatusBarTextChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot103_remove_StatusBarTextChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot104_get_StatusBarText() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot105_get_Profile() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot106_add_ServerCertificateErrorDetected() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot107_remove_ServerCertificateErrorDetected() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot108_ClearServerCertificateErrorActions() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot109_add_FaviconChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot110_remove_FaviconChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot111_get_FaviconUri() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot112_GetFavicon() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot113_Print() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot114_ShowPrintUI() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot115_PrintToPdfStream() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot116_PostSharedBufferToScript() override { return E_NOTIMPL; }
  // This pair takes places 117 and 118, right after slot116. The two MemoryUsageTargetLevel
  // methods that follow take 119 and 120 and end the range, so the next class starts at 121.
  HRESULT STDMETHODCALLTYPE add_LaunchingExternalUriScheme(
      ICoreWebView2LaunchingExternalUriSchemeEventHandler* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_LaunchingExternalUriScheme(EventToken /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_MemoryUsageTargetLevel(MemoryUsageTargetLevel* /*level*/) override {
    return E_NOTIMPL;
  }
  // Nothing is stored, so a level set here does not show up in get_MemoryUsageTargetLevel. A fake
  // that lets a test check the requested level has to override this method and keep the value
  // itself.
  HRESULT STDMETHODCALLTYPE put_MemoryUsageTargetLevel(MemoryUsageTargetLevel /*level*/) override {
    return E_NOTIMPL;
  }
};

// Third layer of the view: StubWebView24<> goes through StubWebView19<ICoreWebView2_24> and
// StubWebView<ICoreWebView2_24> down to ICoreWebView2_24. A fake built on this class can override
// methods from any of the three layers, since they all act on the same interface base.
template <typename Interface = ICoreWebView2_24>
class StubWebView24 : public StubWebView19<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE slot121_get_FrameId() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot122_ExecuteScriptWithResult() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE slot123_AddWebResourceRequestedFilterWithRequestSourceKinds() override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE slot124_RemoveWebResourceRequestedFilterWithRequestSourceKinds() override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE slot125_PostWebMessageAsJsonWithAdditionalObjects() override { return E_NOTIMPL; }
  // Places 126 and 127, after slot125. The handler is typed, so an override can invoke it directly
  // with an object based on StubNotificationReceivedEventArgs.
  HRESULT STDMETHODCALLTYPE add_NotificationReceived(
      ICoreWebView2NotificationReceivedEventHandler* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NotificationReceived(EventToken /*token*/) override { return E_NOTIMPL; }
};

// Calls cross this object in both directions. The getters and the three Report methods are called
// by the program, to read the notification and to tell what became of it, while the CloseRequested
// handler is how the fake would ask the program to take the notification down.
template <typename Interface = ICoreWebView2Notification>
class StubNotification : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE add_CloseRequested(
      ICoreWebView2NotificationCloseRequestedEventHandler* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_CloseRequested(EventToken /*token*/) override { return E_NOTIMPL; }
  // The Report methods carry no arguments, so the object itself is what tells one notification
  // from another. A fake that checks these reports needs a separate object for each notification,
  // or it cannot say which one was shown, clicked or closed.
  HRESULT STDMETHODCALLTYPE ReportShown() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReportClicked() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReportClosed() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Body(LPWSTR* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Direction(TextDirectionKind* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Tag(LPWSTR* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IconUri(LPWSTR* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Title(LPWSTR* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_BadgeUri(LPWSTR* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_BodyImageUri(LPWSTR* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ShouldRenotify(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_RequiresInteraction(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsSilent(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Timestamp(double* /*value*/) override { return E_NOTIMPL; }
  // There are two results, a count and an array, and neither is written on this answer. An
  // override must set both together, because the count is the caller's sole means of knowing how
  // far it may read the array.
  HRESULT STDMETHODCALLTYPE GetVibrationPattern(UINT32* /*count*/, UINT64** /*pattern*/) override {
    return E_NOTIMPL;
  }
};

// Wraps one notification together with the page it came from. The program reaches the
// StubNotification object through get_Notification and answers with put_Handled, at once or after
// taking a deferral.
template <typename Interface = ICoreWebView2NotificationReceivedEventArgs>
class StubNotificationReceivedEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_SenderOrigin(LPWSTR* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Notification(ICoreWebView2Notification** /*value*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** /*deferral*/) override { return E_NOTIMPL; }
};

// Nine get and put pairs with nothing stored between them. Overriding just a setter lets the
// program's write succeed while the matching getter still fails, so code that reads a setting
// before changing it needs both halves.
template <typename Interface = ICoreWebView2Settings>
class StubSettings : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL /*value*/) override { return E_NOTIMPL; }
};

// Passes Interface on unchanged to StubSettings. This is what lets the later settings classes
// stack on this one: the interface at the bottom is the one named at the top of the chain.
template <typename Interface = ICoreWebView2Settings2>
class StubSettings2 : public StubSettings<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* /*value*/) override { return E_NOTIMPL; }
  // The incoming string belongs to the caller and can be counted on just for the length of the
  // call. An override that remembers the user agent has to copy the characters; keeping the
  // pointer would leave it dangling. The other setters that take LPCWSTR follow the same rule.
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR /*value*/) override { return E_NOTIMPL; }
};

// Adds one setting, the switch for the browser's own accelerator keys. It is separate from
// StubController::add_AcceleratorKeyPressed, so a fake that overrides this setter changes nothing
// about key events unless it links the two itself.
template <typename Interface = ICoreWebView2Settings3>
class StubSettings3 : public StubSettings2<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* /*value*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL /*value*/) override {
    return E_NOTIMPL;
  }
};

// Password saving and general form filling are two independent switches. An override that keeps
// them needs two values, since the program may turn one off and leave the other on.
template <typename Interface = ICoreWebView2Settings4>
class StubSettings4 : public StubSettings3<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE get_IsPasswordAutosaveEnabled(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsGeneralAutofillEnabled(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL /*value*/) override { return E_NOTIMPL; }
};

// Goes from version 4 to version 9 in one step, adding five pairs. StubSettings9<> unfolds to
// StubSettings4, StubSettings3, StubSettings2 and StubSettings, all over ICoreWebView2Settings9,
// so the single object can answer calls made through any of the older settings interfaces too.
// Interface has to offer all five pairs, or the first missing one stops the build.
template <typename Interface = ICoreWebView2Settings9>
class StubSettings9 : public StubSettings4<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE get_IsPinchZoomEnabled(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsSwipeNavigationEnabled(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL /*value*/) override { return E_NOTIMPL; }
  // The one pair in this class that carries something other than a BOOL. Code that treats the
  // settings uniformly as on or off values has to handle this pair apart.
  HRESULT STDMETHODCALLTYPE get_HiddenPdfToolbarItems(PdfToolbarItems* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_HiddenPdfToolbarItems(PdfToolbarItems /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsReputationCheckingRequired(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsReputationCheckingRequired(BOOL /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsNonClientRegionSupportEnabled(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL /*value*/) override { return E_NOTIMPL; }
};

// Carries one message from the page to the program, with the address of the sending document
// beside it. A program that checks where a message came from depends on get_Source, so a fake has
// to override it along with the getter for the message text.
template <typename Interface = ICoreWebView2WebMessageReceivedEventArgs>
class StubWebMessageReceivedEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* /*source*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* /*json*/) override { return E_NOTIMPL; }
  // In WebView2 this call fails when the page posted something other than a string. A fake that
  // stands for such a message can leave this failing answer in place and override
  // get_WebMessageAsJson alone, provided the caller tests for failure in general and not for one
  // particular code.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* /*text*/) override { return E_NOTIMPL; }
};

// Data goes both ways through these arguments: the getters describe the request, while
// put_NewWindow and put_Handled bring back the program's decision. An override of the setters has
// to keep what it is given, because the fake acts on it after the handler has returned.
template <typename Interface = ICoreWebView2NewWindowRequestedEventArgs>
class StubNewWindowRequestedEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* /*uri*/) override { return E_NOTIMPL; }
  // Takes the base view interface, whatever version the caller's view implements. An override that
  // keeps the pointer must AddRef it, and one that needs newer methods has to ask for them through
  // QueryInterface.
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* /*window*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** /*window*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL /*handled*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* /*handled*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* /*user*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** /*deferral*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** /*features*/) override {
    return E_NOTIMPL;
  }
};

// Adds the window name and the frame that made the request, together. A fake that overrides
// get_OriginalSourceFrameInfo hands out an object based on StubFrameInfo and owes the caller a
// reference on it.
template <typename Interface = ICoreWebView2NewWindowRequestedEventArgs3>
class StubNewWindowRequestedEventArgs3 : public StubNewWindowRequestedEventArgs<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* /*name*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_OriginalSourceFrameInfo(ICoreWebView2FrameInfo** /*frame*/) override {
    return E_NOTIMPL;
  }
};

// Describes the frame behind a new window request. get_Name here is the frame's name, while the
// method of the same name in StubNewWindowRequestedEventArgs3 is on the request, so a test can
// give the two different values to show which one the program reads.
template <typename Interface = ICoreWebView2FrameInfo>
class StubFrameInfo : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* /*name*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* /*source*/) override { return E_NOTIMPL; }
};

// Reached through StubNewWindowRequestedEventArgs::get_WindowFeatures. The Has getters say whether
// the numbers mean anything: position covers Left and Top, size covers Height and Width. A fake
// that answers true for one of them should override both numbers it covers.
template <typename Interface = ICoreWebView2WindowFeatures>
class StubWindowFeatures : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* /*value*/) override { return E_NOTIMPL; }
  // The value is unsigned, so a position left of or above the origin has no direct form. An
  // override that converts -10 to UINT32 yields 4294967286, which the caller has to cast back to a
  // signed type.
  HRESULT STDMETHODCALLTYPE get_Left(UINT32* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Top(UINT32* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Height(UINT32* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Width(UINT32* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayMenuBar(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayStatus(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayToolbar(BOOL* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayScrollBars(BOOL* /*value*/) override { return E_NOTIMPL; }
};

// There is no GetDeferral among these methods, so the program has to decide on Cancel before its
// handler returns. A fake that honours the decision should read its stored flag right after Invoke
// and before it goes on with the navigation.
template <typename Interface = ICoreWebView2NavigationStartingEventArgs>
class StubNavigationStartingEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* /*uri*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* /*user*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* /*redirected*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(IUnknown** /*headers*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* /*cancel*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL /*cancel*/) override { return E_NOTIMPL; }
  // The content loading and completed arguments report an id of the same type. A fake that raises
  // several of these events for one navigation should give them the same id, because that is how a
  // program matches them up.
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* /*id*/) override { return E_NOTIMPL; }
};

// The outcome comes in two parts, a success flag and an error status. They are separate getters,
// so a fake has to keep them consistent: a navigation that reports failure should also override
// get_WebErrorStatus, or the caller gets no reason.
template <typename Interface = ICoreWebView2NavigationCompletedEventArgs>
class StubNavigationCompletedEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* /*success*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(WebErrorStatus* /*status*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* /*id*/) override { return E_NOTIMPL; }
};

// Adds the HTTP status to the two part outcome. It is a third independent value, and a server's
// error page is a case where it tells more than the network error status can.
template <typename Interface = ICoreWebView2NavigationCompletedEventArgs2>
class StubNavigationCompletedEventArgs2 : public StubNavigationCompletedEventArgs<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* /*status*/) override { return E_NOTIMPL; }
};

// The event between the start and the end of a navigation. get_IsErrorPage lets a program tell the
// browser's own error page from the page it asked for, so a fake of a failed load should override
// it to match the outcome it later reports.
template <typename Interface = ICoreWebView2ContentLoadingEventArgs>
class StubContentLoadingEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* /*error_page*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* /*id*/) override { return E_NOTIMPL; }
};

// The request as the program sees it while handling a WebResourceRequested event. Address, method
// and content each have a getter and a setter, while the headers can only be fetched, as a bare
// IUnknown.
template <typename Interface = ICoreWebView2WebResourceRequest>
class StubWebResourceRequest : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* /*uri*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR /*uri*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* /*method*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR /*method*/) override { return E_NOTIMPL; }
  // Streams follow the COM ownership rule in both directions: an override of this getter adds a
  // reference for the caller, and an override of put_Content adds one of its own if it keeps the
  // stream. Reading also moves the stream's position, so a second reader starts where the first
  // one stopped.
  HRESULT STDMETHODCALLTYPE get_Content(IStream** /*content*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Content(IStream* /*content*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(IUnknown** /*headers*/) override { return E_NOTIMPL; }
};

// Brings a request to the program and takes a response back. The response is made with
// StubEnvironment::CreateWebResourceResponse and returned through put_Response, so a fake that
// serves content this way needs overrides in both classes.
template <typename Interface = ICoreWebView2WebResourceRequestedEventArgs>
class StubWebResourceRequestedEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** /*request*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Response(IUnknown** /*response*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Response(IUnknown* /*response*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** /*deferral*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(WebResourceContext* /*context*/) override {
    return E_NOTIMPL;
  }
};

// Holds nothing but the kind of failure. The handler passed to StubWebView::add_ProcessFailed
// receives it, and a fake can simulate different failures by varying this one value.
template <typename Interface = ICoreWebView2ProcessFailedEventArgs>
class StubProcessFailedEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* /*kind*/) override { return E_NOTIMPL; }
};

// What the GetDeferral methods hand out, so that the program can finish an event after its handler
// has returned. An override of GetDeferral calls for one of Complete as well: with the stub left
// in place, the fake would not learn that the decision is ready.
template <typename Interface = ICoreWebView2Deferral>
class StubDeferral : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE Complete() override { return E_NOTIMPL; }
};

// The answer to a permission request goes back through put_State. A fake should read the state
// once the handler has returned, or once Complete is called on a deferral, since the program may
// ask the user in between.
template <typename Interface = ICoreWebView2PermissionRequestedEventArgs>
class StubPermissionRequestedEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* /*uri*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(PermissionKind* /*kind*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* /*user*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_State(PermissionState* /*state*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_State(PermissionState /*state*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** /*deferral*/) override { return E_NOTIMPL; }
};

// Adds two flags to the permission answer, whether the program dealt with the event and whether
// the choice is to be remembered. They are separate from the state, so a fake that checks that a
// one-time grant is not remembered has to record put_SavesInProfile too.
template <typename Interface = ICoreWebView2PermissionRequestedEventArgs3>
class StubPermissionRequestedEventArgs3 : public StubPermissionRequestedEventArgs<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* /*handled*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL /*handled*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_SavesInProfile(BOOL* /*saves*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_SavesInProfile(BOOL /*saves*/) override { return E_NOTIMPL; }
};

// Describes one key event offered to the program before the page deals with it. As there is no
// deferral, put_Handled has to be called inside the handler, and a fake can read the flag as soon
// as Invoke returns.
template <typename Interface = ICoreWebView2AcceleratorKeyPressedEventArgs>
class StubAcceleratorKeyPressedEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(KeyEventKind* /*kind*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* /*key*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* /*lparam*/) override { return E_NOTIMPL; }
  // WebView2 gives the same key data here, split into fields, that get_KeyEventLParam gives packed
  // in one integer. An override of both should build them from one source so that they agree.
  HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(PhysicalKeyStatus* /*status*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* /*handled*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL /*handled*/) override { return E_NOTIMPL; }
};

// Raised when keyboard focus is about to leave the page. The reason has the type that
// StubController::MoveFocus takes, so a program can pass on the direction it receives here when it
// moves focus into another view.
template <typename Interface = ICoreWebView2MoveFocusRequestedEventArgs>
class StubMoveFocusRequestedEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_Reason(MoveFocusReason* /*reason*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* /*handled*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL /*handled*/) override { return E_NOTIMPL; }
};

// Serves both for entries the browser offers and for those made with
// StubEnvironment9::CreateContextMenuItem. A submenu is an item whose get_Children leads to a
// further collection, so a fake menu is a tree of these objects.
template <typename Interface = ICoreWebView2ContextMenuItem>
class StubContextMenuItem : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* /*name*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Label(LPWSTR* /*label*/) override { return E_NOTIMPL; }
  // The id ties an item to StubContextMenuRequestedEventArgs::put_SelectedCommandId, which takes
  // the same INT32. A fake that looks up the chosen item by id needs a different one for each item
  // in the whole tree, submenus included.
  HRESULT STDMETHODCALLTYPE get_CommandId(INT32* /*id*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ShortcutKeyDescription(LPWSTR* /*text*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Icon(IStream** /*icon*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Kind(ContextMenuItemKind* /*kind*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsEnabled(BOOL /*enabled*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsEnabled(BOOL* /*enabled*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsChecked(BOOL /*checked*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsChecked(BOOL* /*checked*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Children(ICoreWebView2ContextMenuItemCollection** /*children*/) override {
    return E_NOTIMPL;
  }
  // An override keeps the handler and invokes it when a test picks this item. The handler often
  // refers back to objects that hold the item, so a fake that does not drop it on removal or
  // teardown can keep a cycle of references alive.
  HRESULT STDMETHODCALLTYPE add_CustomItemSelected(ICoreWebView2CustomItemSelectedEventHandler* /*handler*/,
                                                   EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_CustomItemSelected(EventToken /*token*/) override { return E_NOTIMPL; }
};

// A list the program can edit, so an override needs to keep real state. Removing index 1 of four
// items leaves three, and the item that was at 2 is then at 1, which is why callers that remove
// while walking the list go from the end.
template <typename Interface = ICoreWebView2ContextMenuItemCollection>
class StubContextMenuItemCollection : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* /*count*/) override { return E_NOTIMPL; }
  // The item goes out with a reference the caller releases, and InsertValueAtIndex takes one that
  // the list has to add for itself. An override should check the index against the count first,
  // since it comes straight from the caller.
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 /*index*/, ICoreWebView2ContextMenuItem** /*item*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 /*index*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InsertValueAtIndex(UINT32 /*index*/, ICoreWebView2ContextMenuItem* /*item*/) override {
    return E_NOTIMPL;
  }
};

// Says what was under the pointer when the menu was asked for. The link address, link text, source
// address and selection each come with a Has getter, and a program that asks it first will not
// read the value unless that answer was overridden to true.
template <typename Interface = ICoreWebView2ContextMenuTarget>
class StubContextMenuTarget : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_Kind(std::int32_t* /*kind*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsEditable(BOOL* /*editable*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsRequestedForMainFrame(BOOL* /*main*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_PageUri(LPWSTR* /*uri*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_FrameUri(LPWSTR* /*uri*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasLinkUri(BOOL* /*has*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_LinkUri(LPWSTR* /*uri*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasLinkText(BOOL* /*has*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_LinkText(LPWSTR* /*text*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasSourceUri(BOOL* /*has*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_SourceUri(LPWSTR* /*uri*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasSelection(BOOL* /*has*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_SelectionText(LPWSTR* /*text*/) override { return E_NOTIMPL; }
};

// Joins the parts of a menu request: the items, the target and the place. The program may edit the
// items and let the browser show the menu, or show its own, set a command id and mark the event
// handled, so a fake should look at all three results.
template <typename Interface = ICoreWebView2ContextMenuRequestedEventArgs>
class StubContextMenuRequestedEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** /*items*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** /*target*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Location(POINT* /*location*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_SelectedCommandId(INT32 /*id*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_SelectedCommandId(INT32* /*id*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL /*handled*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* /*handled*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** /*deferral*/) override { return E_NOTIMPL; }
};

// One running download, which outlives the event that announced it. The program may hold it for as
// long as the transfer goes on, so a fake has to keep the object's state valid for as long as
// references remain and not just while the starting handler runs.
template <typename Interface = ICoreWebView2DownloadOperation>
class StubDownloadOperation : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(ICoreWebView2BytesReceivedChangedEventHandler* /*handler*/,
                                                     EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_BytesReceivedChanged(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_EstimatedEndTimeChanged(IUnknown* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_EstimatedEndTimeChanged(EventToken /*token*/) override { return E_NOTIMPL; }
  // The handler is a bare IUnknown here but typed in add_BytesReceivedChanged, so raising the two
  // events takes different steps. A fake should update what get_State reports before it invokes
  // this handler, because the event itself brings no new state and the program has to ask for it.
  HRESULT STDMETHODCALLTYPE add_StateChanged(IUnknown* /*handler*/, EventToken* /*token*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_StateChanged(EventToken /*token*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* /*uri*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ContentDisposition(LPWSTR* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_MimeType(LPWSTR* /*value*/) override { return E_NOTIMPL; }
  // Byte counts are signed 64-bit values. A download of 3 GiB is 3221225472 bytes, which a 32-bit
  // INT cannot hold, so an override should keep its counters at full width.
  HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64* /*total*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64* /*received*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_EstimatedEndTime(LPWSTR* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* /*path*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_State(std::int32_t* /*state*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_InterruptReason(std::int32_t* /*reason*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Cancel() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Pause() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Resume() override { return E_NOTIMPL; }
  // Whether Resume makes sense is a separate question from the download's state. An override of
  // Pause and Resume should answer here too, since a program may ask this before it offers the
  // user a way to continue.
  HRESULT STDMETHODCALLTYPE get_CanResume(BOOL* /*can*/) override { return E_NOTIMPL; }
};

// One alert, confirm, prompt or similar dialog raised by a script. The kind decides which of the
// other methods matter: the default and result texts belong to a prompt, while the message applies
// to the other dialogs as well.
template <typename Interface = ICoreWebView2ScriptDialogOpeningEventArgs>
class StubScriptDialogOpeningEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* /*uri*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Kind(ScriptDialogKind* /*kind*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* /*message*/) override { return E_NOTIMPL; }
  // Accepting is an explicit call; in WebView2, finishing the event without it counts as the user
  // dismissing the dialog. A fake therefore needs a flag that starts false and that its override
  // of this method sets.
  HRESULT STDMETHODCALLTYPE Accept() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* /*text*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ResultText(LPWSTR* /*text*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR /*text*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** /*deferral*/) override { return E_NOTIMPL; }
};

// Asks the program whether a link may open another application. get_InitiatingOrigin and
// get_IsUserInitiated give the grounds for the decision, and put_Cancel or its absence is the
// answer, read once the handler has returned or its deferral is complete.
template <typename Interface = ICoreWebView2LaunchingExternalUriSchemeEventArgs>
class StubLaunchingExternalUriSchemeEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* /*uri*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_InitiatingOrigin(LPWSTR* /*origin*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* /*user*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* /*cancel*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL /*cancel*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** /*deferral*/) override { return E_NOTIMPL; }
};

// Announces a download and lets the program redirect or cancel it before it runs. The operation it
// leads to goes on after this event, while these arguments are just for the opening decision.
template <typename Interface = ICoreWebView2DownloadStartingEventArgs>
class StubDownloadStartingEventArgs : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** /*operation*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* /*cancel*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL /*cancel*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* /*path*/) override { return E_NOTIMPL; }
  // The path can be set here but only read on StubDownloadOperation::get_ResultFilePath. A fake
  // that accepts a new path should carry it over to the operation, or the two getters will
  // disagree about where the file went.
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR /*path*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* /*handled*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL /*handled*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** /*deferral*/) override { return E_NOTIMPL; }
};

// Unlike the other objects, in WebView2 the options are provided by the program and read by the
// runtime while it creates the environment. A class built on this one thus plays the caller's
// part, and the getters are the half that the runtime depends on.
template <typename Interface = ICoreWebView2EnvironmentOptions>
class StubEnvironmentOptions : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR /*value*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* /*value*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR /*value*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* /*allow*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL /*allow*/) override {
    return E_NOTIMPL;
  }
};

}  // namespace fake_webview2
