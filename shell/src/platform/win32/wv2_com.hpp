// Our own declarations of the few WebView2 COM interfaces the Windows backend uses, written from
// the interface facts (slot order, parameter types, IIDs); no vendor header is involved.
//
// Rules that keep the binary layout right: each interface derives from IUnknown and declares its
// own methods as pure virtuals in slot order; no interface has a destructor (g++ would give it two
// vtable slots); getters and setters keep their distinct names; enums are 32-bit. Methods this
// program never calls are declared all the same, with interface pointers it does not use typed as
// IUnknown*, because every later slot depends on them. The slot positions are checked by a test.
#pragma once

#include <windows.h>
// After windows.h:
#include <objidl.h>
#include <unknwn.h>

#include <cstdint>

namespace shell::platform::win32::wv2 {

// Identifies one subscription: an add_ method writes it through its out pointer and the matching
// remove_ method takes it back. The number means something only to the object and event that gave
// it out, so store it beside both. A token from add_SourceChanged passed to remove_HistoryChanged
// does not end either subscription as intended.
struct EventToken {
  std::int64_t value;
};
// The remove_ methods take the token by value, so its size is part of the call. At 8 bytes the
// 64-bit Windows convention passes it in one register like a plain integer; a second field would
// take it past 8 bytes and turn the argument into a hidden pointer.
static_assert(sizeof(EventToken) == 8);
// The BOOL* getters write four bytes. A C++ bool is one byte here, so handing a getter the address
// of a bool through a cast would overwrite the three bytes after it.
static_assert(sizeof(BOOL) == 4);

using MoveFocusReason = std::int32_t;
// The values travel both ways: the program passes one to the controller's MoveFocus to put focus
// into the page, and reads one from get_Reason when focus wants to leave the page. A Tab past the
// last element in the page arrives as 1, Shift+Tab before the first as 2.
inline constexpr MoveFocusReason kMoveFocusProgrammatic = 0;
inline constexpr MoveFocusReason kMoveFocusNext = 1;      // Tab
inline constexpr MoveFocusReason kMoveFocusPrevious = 2;  // Shift+Tab

using ProcessFailedKind = std::int32_t;
// The kind decides the recovery. After the browser process exits, the controller and its web view
// are finished and have to be created again, while after a render process exit the web view object
// still works and can load the page anew. WebView2 has more kinds than these three, so code that
// switches on the value needs a default branch.
inline constexpr ProcessFailedKind kBrowserProcessExited = 0;
inline constexpr ProcessFailedKind kRenderProcessExited = 1;
inline constexpr ProcessFailedKind kRenderProcessUnresponsive = 2;

using PermissionState = std::int32_t;
// Default is not a refusal: it leaves the decision to the engine, which may ask the user with its
// own prompt. To refuse without a prompt the answer has to be kPermissionDeny.
inline constexpr PermissionState kPermissionDefault = 0;
inline constexpr PermissionState kPermissionAllow = 1;
inline constexpr PermissionState kPermissionDeny = 2;

using PermissionKind = std::int32_t;
// These are plain numbers, not flags, although 1, 2 and 4 look like bits: 1 | 2 gives 3, which is
// a different kind and not "microphone and camera". Compare with ==, and expect kinds that have no
// name here, such as 3, 5 and 6.
inline constexpr PermissionKind kPermissionMicrophone = 1;
inline constexpr PermissionKind kPermissionCamera = 2;
inline constexpr PermissionKind kPermissionNotifications = 4;
inline constexpr PermissionKind kPermissionMultipleAutomaticDownloads = 7;

// What AcceleratorKeyPressed tells of a key (COREWEBVIEW2_KEY_EVENT_KIND).
using KeyEventKind = std::int32_t;
// The split follows WM_KEYDOWN and WM_SYSKEYDOWN, so a shortcut test that may involve Alt must
// accept both down kinds: Ctrl+T arrives as 0, Alt+Left as 2. A test for kKeyDown alone would miss
// the second.
inline constexpr KeyEventKind kKeyDown = 0;
inline constexpr KeyEventKind kKeyUp = 1;
inline constexpr KeyEventKind kSystemKeyDown = 2;  // with Alt held, or F10
inline constexpr KeyEventKind kSystemKeyUp = 3;

// The parts of a key message's lParam, unpacked into one 32-bit member apiece. The runtime fills
// the caller's struct through get_PhysicalKeyStatus, so the order and width of the members are as
// binding as the slot order of an interface.
struct PhysicalKeyStatus {
  UINT32 repeat_count;
  UINT32 scan_code;
  // Tells apart keys that share a scan code, such as the right Ctrl from the left, or Enter on the
  // number pad from the main one.
  BOOL is_extended_key;
  BOOL is_menu_key_down;
  // TRUE on a key-down event means the key was already down, so the event is auto-repeat. A
  // shortcut that should act once per press can skip it.
  BOOL was_key_down;
  BOOL is_key_released;
};
// Six members of four bytes, with no padding. Had the four BOOLs been written as bool, the struct
// would be 4 + 4 + 4 * 1 = 12 bytes and the runtime would still write 24, running over whatever
// follows it on the caller's stack.
static_assert(sizeof(PhysicalKeyStatus) == 24);

// Alpha comes first in memory, unlike a GDI COLORREF, so the two cannot be cast into each other.
// Opaque {0xFF, 0x11, 0x22, 0x33} read as a little-endian 32-bit number is 0x332211FF, while the
// COLORREF for the same red, green and blue is 0x00332211.
struct Color {
  BYTE a, r, g, b;
};
// put_DefaultBackgroundColor takes the colour by value, so it has to stay a four-byte argument.
static_assert(sizeof(Color) == 4);

// The interfaces and handlers name one another in a circle, and a pointer to an incomplete type is
// enough for a signature. Until the full definition is reached the compiler does not know that
// such a type derives from IUnknown, so inline code that converts or calls through the pointer
// must come after it.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;

// Handlers (ours): IUnknown plus one Invoke at slot 3.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  // First answer of the startup chain. Test error before touching result, since a failed creation
  // brings no environment. The pointer is lent for the length of the call, as COM has it for input
  // parameters: AddRef it to keep it, and go on from here to CreateCoreWebView2Controller.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Environment* result) = 0;
};
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  // Second answer of the startup chain, with the same rule for error and for keeping result. The
  // web view itself is not passed; it is fetched from the controller with get_CoreWebView2.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Controller* result) = 0;
};
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  // The id is the key that RemoveScriptToExecuteOnDocumentCreated wants later. The string belongs
  // to the caller and may be gone after the return, so copy the characters and not the pointer.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR id) = 0;
};
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  // sender and args are both lent for the call. These arguments offer no deferral, so whatever is
  // needed from the message has to be read before returning.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  // Runs while the page's window.open is waiting for its answer. Either settle the arguments
  // before returning or take a deferral from them; otherwise the engine acts on the state it finds
  // when Invoke returns.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};
struct ICoreWebView2ProcessFailedEventArgs;
struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
  // The sender may belong to a process that no longer exists, so read the kind from args first and
  // decide from it whether sender can still be used.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2ProcessFailedEventArgs* args) = 0;
};
struct ICoreWebView2PermissionRequestedEventArgs;
struct ICoreWebView2PermissionRequestedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2PermissionRequestedEventArgs* args) = 0;
};
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  // add_NavigationStarting and add_FrameNavigationStarting both take this type and both pass the
  // web view as sender. An object registered for both cannot tell from Invoke's parameters which
  // event called it; use two instances or keep a flag in each.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NavigationStartingEventArgs* args) = 0;
};
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
  // Arrives for failed navigations too, so being called does not mean that a page is shown.
  // get_IsSuccess on the arguments gives the outcome.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};
struct ICoreWebView2AcceleratorKeyPressedEventArgs : IUnknown {
  // Both press and release are reported, so a handler that does not look at the kind would run its
  // shortcut twice for one stroke.
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventKind(KeyEventKind* kind) = 0;              // 3
  virtual HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) = 0;                         // 4
  // The 32-bit value carries the same bits as the lParam of a key message. For example 0x001E0001
  // holds repeat count 1 in the low 16 bits and scan code 0x1E in bits 16 to 23, the figures that
  // get_PhysicalKeyStatus returns unpacked.
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lparam) = 0;                   // 5
  virtual HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(PhysicalKeyStatus* status) = 0;  // 6
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;                        // 7
  // TRUE keeps the key from the page and from the engine's own shortcuts. There is no GetDeferral
  // in this interface, so it has to be set before Invoke returns; work that takes time is better
  // posted to the message loop after the key has been claimed.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;                         // 8
};
struct ICoreWebView2AcceleratorKeyPressedEventHandler : IUnknown {
  // The sender is the controller, not the web view as in most other events here, because keys and
  // focus belong to the window side. The web view is one get_CoreWebView2 away.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender,
                                           ICoreWebView2AcceleratorKeyPressedEventArgs* args) = 0;
};
struct ICoreWebView2MoveFocusRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Reason(MoveFocusReason* reason) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;           // 4
  // TRUE says that the program has moved the focus itself, to the control before or after the view
  // as the reason tells. Left FALSE, the engine looks for the next window to focus on its own.
  // With no deferral, the choice is made inside Invoke.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;            // 5
};
struct ICoreWebView2MoveFocusRequestedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender,
                                           ICoreWebView2MoveFocusRequestedEventArgs* args) = 0;
};
// The page's script dialogs (alert, confirm, prompt, the question before leaving). Raised only while
// the settings' AreDefaultScriptDialogsEnabled is FALSE. UNVERIFIED: the handler's and the
// arguments' IIDs and the arguments' slots below are from the public documentation, not from the
// interface facts we check against; the declarations test reads them back only against themselves.
using ScriptDialogKind = std::int32_t;  // COREWEBVIEW2_SCRIPT_DIALOG_KIND (unverified values)
// The kind tells which of the arguments' members matter: only a prompt has a default text and a
// result text, while confirm, prompt and before-unload all have two outcomes that Accept decides
// between.
inline constexpr ScriptDialogKind kScriptDialogAlert = 0;
inline constexpr ScriptDialogKind kScriptDialogConfirm = 1;
inline constexpr ScriptDialogKind kScriptDialogPrompt = 2;
inline constexpr ScriptDialogKind kScriptDialogBeforeUnload = 3;
struct ICoreWebView2Deferral;
struct ICoreWebView2ScriptDialogOpeningEventArgs : IUnknown {              // unverified slots 3 to 10
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;              // 3
  virtual HRESULT STDMETHODCALLTYPE get_Kind(ScriptDialogKind* kind) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* message) = 0;      // 5
  // Stands for OK. There is no matching method for Cancel: finishing the event without calling
  // Accept is the refusal, so a confirm gives the page false and a prompt gives it null.
  virtual HRESULT STDMETHODCALLTYPE Accept() = 0;                          // 6
  virtual HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* text) = 0;     // 7
  virtual HRESULT STDMETHODCALLTYPE get_ResultText(LPWSTR* text) = 0;      // 8
  // Sets what prompt() returns to the page, and has an effect only together with Accept. Put the
  // text first, then accept, then complete the deferral if one was taken.
  virtual HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR text) = 0;      // 9
  // Needed when the program shows its own dialog without blocking inside Invoke. The page's script
  // stays stopped until Complete is called on the deferral, so every way of closing that dialog
  // has to reach Complete.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;  // 10
};
struct ICoreWebView2ScriptDialogOpeningEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2ScriptDialogOpeningEventArgs* args) = 0;
};

// A navigation to a scheme the system hands to another program (mailto:, an app's protocol),
// before anything is launched (ICoreWebView2_18).
struct ICoreWebView2LaunchingExternalUriSchemeEventArgs : IUnknown {
  // As with the other LPWSTR* getters the runtime calls, the string is allocated for the caller,
  // who frees it with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                           // 3
  // The origin that asked for the launch, which can differ from the page in the address bar when a
  // frame asked. It can be empty for an opaque origin, so do not take it for a usable address
  // without looking.
  virtual HRESULT STDMETHODCALLTYPE get_InitiatingOrigin(LPWSTR* origin) = 0;           // 4
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) = 0;                // 5
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;                       // 6
  // TRUE stops both the launch and the engine's own question to the user. Left FALSE, the engine
  // goes on as it would without a handler.
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;                        // 7
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;  // 8
};
struct ICoreWebView2LaunchingExternalUriSchemeEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) = 0;
};

struct ICoreWebView2DocumentTitleChangedEventHandler : IUnknown {
  // The arguments carry nothing, hence the plain IUnknown. The new title is read from sender with
  // get_DocumentTitle.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

// The factory for everything else: controllers come from it, as do the responses handed to
// put_Response in a resource request and, through ICoreWebView2Environment9, the program's own
// context menu items.
struct ICoreWebView2Environment : IUnknown {
  // Asynchronous: the returned HRESULT only says whether the work began, and the controller or the
  // real error comes to handler later through the message loop of the calling thread. Blocking
  // that thread to wait for the answer would keep it from arriving. The parent window has to live
  // until then.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;  // 3
  // Builds the object for put_Response. The result is typed IUnknown because the program only
  // carries it from here to there. The content stream is read after this call returns, so it must
  // stay readable and should not be rewound or reused meanwhile.
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                              LPCWSTR headers, IUnknown** response) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) = 0;                        // 5
  virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(IUnknown* handler,
                                                                   EventToken* token) = 0;    // 6
  virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventToken token) = 0;  // 7
};

// The window side of a view: place, visibility, zoom, focus and lifetime. What is shown in it,
// from navigation to messages, belongs to the ICoreWebView2 that get_CoreWebView2 returns.
struct ICoreWebView2Controller : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) = 0;                                  // 3
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;                                   // 4
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;                                      // 5
  // The rectangle is in the parent's client coordinates, and right and bottom are edges, not
  // sizes: {10, 20, 810, 620} is a view 800 wide and 600 high. The view does not follow its parent
  // by itself, so this has to be called again when the parent is resized.
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;                                       // 6
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoom) = 0;                                  // 7
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoom) = 0;                                   // 8
  virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(IUnknown* handler, EventToken* token) = 0;   // 9
  virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventToken token) = 0;                    // 10
  // Applies both values in one step, so the page is not laid out once for the new size and again
  // for the new zoom.
  virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoom) = 0;              // 11
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) = 0;                             // 12
  // Without a handler here, Tab at the end of the page is left to the engine's search for another
  // window, which knows nothing of controls the program draws itself.
  virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* handler,
                                                           EventToken* token) = 0;  // 13
  virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventToken token) = 0;                   // 14
  virtual HRESULT STDMETHODCALLTYPE add_GotFocus(IUnknown* handler, EventToken* token) = 0;            // 15
  virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventToken token) = 0;                             // 16
  virtual HRESULT STDMETHODCALLTYPE add_LostFocus(IUnknown* handler, EventToken* token) = 0;           // 17
  virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventToken token) = 0;                            // 18
  virtual HRESULT STDMETHODCALLTYPE
  add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                            EventToken* token) = 0;                                      // 19
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken token) = 0;  // 20
  virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) = 0;                  // 21
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) = 0;                   // 22
  // put_Bounds is relative to the parent, so moving the whole window changes nothing there. This
  // call tells the engine of the move so that what it places in screen coordinates, such as
  // drop-down lists, opens in the right spot.
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;             // 23
  // Ends the view for good: later calls on the controller and its web view fail, and events no
  // longer come. Releasing the pointers alone is no substitute while something else still holds a
  // reference, so call this before the last Release and before the parent window goes.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;                                         // 24
  // The pointer comes with a reference of its own that the caller must release, as with the other
  // interface out parameters here.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) = 0;          // 25
};

// Reached by QueryInterface on the controller with kIidController2. The derivation continues the
// vtable, so its first method lands right after slot 25, and the pointer can be used for the base
// methods as well.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
  virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(Color* color) = 0;  // 26
  // WebView2 takes alpha 0 or 255 and refuses what lies between. Setting it before the first
  // navigation avoids a flash of the default white while the page loads.
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color color) = 0;   // 27
};

// Fills slots 3 to 60, and the whole chain of later web view interfaces counts on from there. A
// slot is just an index: Navigate at slot 5 is found 5 * 8 = 40 bytes into the vtable of a 64-bit
// process, whatever its name. One declaration added, dropped or moved here would shift every later
// call in the chain onto a neighbour.
struct ICoreWebView2 : IUnknown {
  // Changes made through the settings generally take effect with the next navigation, so set them
  // before the first Navigate.
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;                         // 4
  // Wants a full URI; a bare host name without a scheme is refused with an error. Success only
  // means that the navigation began. How it ends is told by the completed event.
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;                           // 5
  virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) = 0;                  // 6
  // The event comes before anything is requested, which makes it the place to stop a navigation. A
  // redirect raises it again with the same navigation id and get_IsRedirected TRUE, so count
  // navigations by id and not by calls.
  virtual HRESULT STDMETHODCALLTYPE
  add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) = 0;                    // 8
  virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(IUnknown* handler, EventToken* token) = 0;       // 9
  virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventToken token) = 0;                        // 10
  virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(IUnknown* handler, EventToken* token) = 0;        // 11
  virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventToken token) = 0;                         // 12
  virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(IUnknown* handler, EventToken* token) = 0;       // 13
  virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventToken token) = 0;                        // 14
  // The IUnknown* parameter accepts a typed handler by plain derived-to-base conversion, and with
  // single inheritance the address stays the same. The cost is that the compiler cannot object to
  // a handler of another event, whose Invoke would then read the wrong arguments; the same holds
  // for the other add_ methods typed this way.
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(IUnknown* handler, EventToken* token) = 0;  // 15
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken token) = 0;                   // 16
  // Frames have their own event, so a rule enforced only in add_NavigationStarting does not reach
  // navigations inside an iframe.
  virtual HRESULT STDMETHODCALLTYPE
  add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                              EventToken* token) = 0;                                      // 17
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventToken token) = 0;  // 18
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(IUnknown* handler,
                                                                 EventToken* token) = 0;                // 19
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventToken token) = 0;              // 20
  virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(
      ICoreWebView2ScriptDialogOpeningEventHandler* handler, EventToken* token) = 0;                    // 21
  virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventToken token) = 0;                   // 22
  virtual HRESULT STDMETHODCALLTYPE
  add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                          EventToken* token) = 0;                                      // 23
  virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventToken token) = 0;  // 24
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                      EventToken* token) = 0;    // 25
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken token) = 0;  // 26
  // The script runs in each document created after the registration, before that document's own
  // scripts, and not in the page already shown. The registration is asynchronous, so wait for the
  // handler before the first Navigate if that page needs the script.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;  // 27
  virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;            // 28
  // Runs once in the current document, asynchronously. A script started before a navigation has
  // committed may land in the page being left; for code that every page needs use
  // AddScriptToExecuteOnDocumentCreated.
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, IUnknown* handler) = 0;              // 29
  virtual HRESULT STDMETHODCALLTYPE CapturePreview(std::int32_t format, IStream* stream,
                                                   IUnknown* handler) = 0;     // 30
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;                              // 31
  // The text must be valid JSON and the page receives the parsed value: {"a":1} becomes an object
  // with a field a. PostWebMessageAsString with the same characters gives the page a
  // seven-character string instead, so both ends have to agree on one form.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;    // 32
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) = 0;  // 33
  // The way back from the page, fed by window.chrome.webview.postMessage. It stays silent while
  // the settings' IsWebMessageEnabled is FALSE.
  virtual HRESULT STDMETHODCALLTYPE
  add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                         EventToken* token) = 0;                                      // 34
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) = 0;  // 35
  // The result comes through the handler as JSON; the HRESULT only reports whether the call was
  // accepted. For events of the same protocol there is GetDevToolsProtocolEventReceiver.
  virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR method, LPCWSTR parameters,
                                                               IUnknown* handler) = 0;  // 36
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* id) = 0;               // 37
  virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* can) = 0;                       // 38
  virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* can) = 0;                    // 39
  virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;                                       // 40
  virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;                                    // 41
  virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR event,
                                                                     IUnknown** receiver) = 0;  // 42
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;                                                 // 43
  // With no handler that marks the request as handled, the engine opens a window of its own for
  // window.open and for links that ask for a new window.
  virtual HRESULT STDMETHODCALLTYPE
  add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                         EventToken* token) = 0;                                      // 44
  virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) = 0;  // 45
  virtual HRESULT STDMETHODCALLTYPE
  add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler,
                           EventToken* token) = 0;                                             // 46
  virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventToken token) = 0;         // 47
  virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;                      // 48
  virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;  // 49
  virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;              // 50
  virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;                                  // 51
  // The event says only that something changed; read get_ContainsFullScreenElement in the handler
  // to learn which way. The engine fills just the view, so making the window itself full screen is
  // left to the program.
  virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(IUnknown* handler,
                                                                         EventToken* token) = 0;         // 52
  virtual HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventToken token) = 0;       // 53
  virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* contains) = 0;                   // 54
  // Adding a handler is not enough: the event is raised only for requests that match a filter set
  // with AddWebResourceRequestedFilter.
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(IUnknown* handler, EventToken* token) = 0;  // 55
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken token) = 0;                   // 56
  // uri may hold wildcards, and context narrows the match to one sort of resource, with
  // kWebResourceContextAll for no narrowing. Keep both values, because the removal below has to
  // name the same pair.
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                                  std::int32_t context) = 0;  // 57
  virtual HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR uri,
                                                                     std::int32_t context) = 0;          // 58
  virtual HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(IUnknown* handler, EventToken* token) = 0;  // 59
  virtual HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventToken token) = 0;                   // 60
};

// The later web view interfaces, each adding its slots to the one before, reached by
// QueryInterface on the web view (a runtime older than one answers E_NOINTERFACE). This program
// uses members of ICoreWebView2_19 and ICoreWebView2_24 only; the slots of the others are kept by
// placeholders named slot<N>_<method>, declared without parameters because they are never called.
struct ICoreWebView2_2 : ICoreWebView2 {
  // Each placeholder holds its index and nothing more: 61 follows the base's last slot, 60. To
  // start using one, give it its real signature in the same place. Calling it as it stands would
  // hand the runtime no arguments where it expects some, and where the callee clears the stack
  // that would also leave the stack pointer wrong.
  virtual HRESULT STDMETHODCALLTYPE slot61_add_WebResourceResponseReceived() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot62_remove_WebResourceResponseReceived() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot63_NavigateWithWebResourceRequest() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot64_add_DOMContentLoaded() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot65_remove_DOMContentLoaded() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot66_get_CookieManager() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot67_get_Environment() = 0;
};
struct ICoreWebView2_3 : ICoreWebView2_2 {
  virtual HRESULT STDMETHODCALLTYPE slot68_TrySuspend() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot69_Resume() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot70_get_IsSuspended() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot71_SetVirtualHostNameToFolderMapping() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot72_ClearVirtualHostNameToFolderMapping() = 0;
};
// Downloads: the event when one begins (the data already comes), and the operation it stands for.
inline constexpr std::int32_t kDownloadDialogBottomRight = 3;  // COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT
// Only pointers to this type are needed before its definition, since the progress handler and the
// operation refer to each other.
struct ICoreWebView2DownloadOperation;
struct ICoreWebView2Deferral;
struct ICoreWebView2BytesReceivedChangedEventHandler : IUnknown {
  // The arguments are empty; the figures are read from sender. A large download raises this often,
  // so keep the work small or update the display at intervals.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2DownloadOperation* sender, IUnknown* args) = 0;
};
// One download, which lives on after the starting event. To follow, pause or cancel it later the
// program must keep its own reference to it, along with the tokens of its handlers.
struct ICoreWebView2DownloadOperation : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(ICoreWebView2BytesReceivedChangedEventHandler* handler,
                                                             EventToken* token) = 0;   // 3
  virtual HRESULT STDMETHODCALLTYPE remove_BytesReceivedChanged(EventToken token) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE add_EstimatedEndTimeChanged(IUnknown* handler, EventToken* token) = 0;  // 5
  virtual HRESULT STDMETHODCALLTYPE remove_EstimatedEndTimeChanged(EventToken token) = 0;                  // 6
  virtual HRESULT STDMETHODCALLTYPE add_StateChanged(IUnknown* handler, EventToken* token) = 0;            // 7
  virtual HRESULT STDMETHODCALLTYPE remove_StateChanged(EventToken token) = 0;                             // 8
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                                              // 9
  virtual HRESULT STDMETHODCALLTYPE get_ContentDisposition(LPWSTR* value) = 0;                             // 10
  virtual HRESULT STDMETHODCALLTYPE get_MimeType(LPWSTR* value) = 0;                                       // 11
  // Minus one when the size is not known, which is why it is signed. Check for a value above zero
  // before working out a percentage: 50 of 200 bytes is 25 percent, while 50 of -1 would give a
  // nonsense figure.
  virtual HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64* total) = 0;                             // 12
  virtual HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64* received) = 0;                                // 13
  virtual HRESULT STDMETHODCALLTYPE get_EstimatedEndTime(LPWSTR* value) = 0;                               // 14
  virtual HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) = 0;                                  // 15
  // Tells a finished download from a broken one; get_InterruptReason has a meaning only for the
  // latter. Reaching the total in get_BytesReceived is not the sign of success, as the total may
  // be unknown.
  virtual HRESULT STDMETHODCALLTYPE get_State(std::int32_t* state) = 0;                                    // 16
  virtual HRESULT STDMETHODCALLTYPE get_InterruptReason(std::int32_t* reason) = 0;                         // 17
  virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;                                                          // 18
  virtual HRESULT STDMETHODCALLTYPE Pause() = 0;                                                           // 19
  // Works on a paused or an interrupted download, but the server may not allow it to go on, so ask
  // get_CanResume first.
  virtual HRESULT STDMETHODCALLTYPE Resume() = 0;                                                          // 20
  virtual HRESULT STDMETHODCALLTYPE get_CanResume(BOOL* can) = 0;                                          // 21
};
struct ICoreWebView2DownloadStartingEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** operation) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;                                         // 4
  // Drops the download altogether. This is different from put_Handled, which lets it run and only
  // keeps the engine's own download dialog from showing.
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;                                          // 5
  virtual HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) = 0;                                 // 6
  // Takes a full path with the file name. Set it during the event or before the deferral
  // completes, because the engine settles where to write once the event is over.
  virtual HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) = 0;                                 // 7
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;                                       // 8
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;                                        // 9
  // Lets the program ask the user for a place without blocking in Invoke. The deferral must be
  // completed on the cancel path as well, after put_Cancel(TRUE).
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;                    // 10
};
struct ICoreWebView2DownloadStartingEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2DownloadStartingEventArgs* args) = 0;
};

struct ICoreWebView2_4 : ICoreWebView2_3 {
  virtual HRESULT STDMETHODCALLTYPE slot73_add_FrameCreated() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot74_remove_FrameCreated() = 0;
  // These two have their real signatures, so a web view obtained with kIidWebView4 can subscribe
  // to downloads. The two placeholders before them still count: 72 + 2 puts this method at 75.
  virtual HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                                         EventToken* token) = 0;  // 75
  virtual HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventToken token) = 0;  // 76
};
struct ICoreWebView2_5 : ICoreWebView2_4 {
  virtual HRESULT STDMETHODCALLTYPE slot77_add_ClientCertificateRequested() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot78_remove_ClientCertificateRequested() = 0;
};
struct ICoreWebView2_6 : ICoreWebView2_5 {
  virtual HRESULT STDMETHODCALLTYPE slot79_OpenTaskManagerWindow() = 0;
};
struct ICoreWebView2_7 : ICoreWebView2_6 {
  virtual HRESULT STDMETHODCALLTYPE slot80_PrintToPdf() = 0;
};
struct ICoreWebView2_8 : ICoreWebView2_7 {
  virtual HRESULT STDMETHODCALLTYPE slot81_add_IsMutedChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot82_remove_IsMutedChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot83_get_IsMuted() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot84_put_IsMuted() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot85_add_IsDocumentPlayingAudioChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot86_remove_IsDocumentPlayingAudioChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot87_get_IsDocumentPlayingAudio() = 0;
};
struct ICoreWebView2_9 : ICoreWebView2_8 {
  virtual HRESULT STDMETHODCALLTYPE slot88_add_IsDefaultDownloadDialogOpenChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot89_remove_IsDefaultDownloadDialogOpenChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot90_get_IsDefaultDownloadDialogOpen() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot91_OpenDefaultDownloadDialog() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot92_CloseDefaultDownloadDialog() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot93_get_DefaultDownloadDialogCornerAlignment() = 0;
  // Takes kDownloadDialogBottomRight, declared above. Here the setter is typed while its getter
  // just before it is a placeholder, so the current corner cannot be read back through this
  // declaration.
  virtual HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogCornerAlignment(std::int32_t corner) = 0;  // 94
  virtual HRESULT STDMETHODCALLTYPE slot95_get_DefaultDownloadDialogMargin() = 0;
  // The distance from the corner chosen above, so the same POINT moves the dialog in another
  // direction when the corner changes. At 8 bytes it is passed by value in one register, like an
  // EventToken.
  virtual HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogMargin(POINT margin) = 0;  // 96
};
struct ICoreWebView2_10 : ICoreWebView2_9 {
  virtual HRESULT STDMETHODCALLTYPE slot97_add_BasicAuthenticationRequested() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot98_remove_BasicAuthenticationRequested() = 0;
};
// The handler is defined much further down, next to the menu types it needs; the pointer parameter
// below needs only the name.
struct ICoreWebView2ContextMenuRequestedEventHandler;
struct ICoreWebView2_11 : ICoreWebView2_10 {
  virtual HRESULT STDMETHODCALLTYPE slot99_CallDevToolsProtocolMethodForSession() = 0;
  // Reached with kIidWebView11. The handler sees the engine's menu before it opens and can change
  // the items or take over the whole display.
  virtual HRESULT STDMETHODCALLTYPE add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler* handler,
                                                             EventToken* token) = 0;  // 100
  virtual HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested(EventToken token) = 0;  // 101
};
struct ICoreWebView2_12 : ICoreWebView2_11 {
  virtual HRESULT STDMETHODCALLTYPE slot102_add_StatusBarTextChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot103_remove_StatusBarTextChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot104_get_StatusBarText() = 0;
};
struct ICoreWebView2_13 : ICoreWebView2_12 {
  virtual HRESULT STDMETHODCALLTYPE slot105_get_Profile() = 0;
};
struct ICoreWebView2_14 : ICoreWebView2_13 {
  virtual HRESULT STDMETHODCALLTYPE slot106_add_ServerCertificateErrorDetected() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot107_remove_ServerCertificateErrorDetected() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot108_ClearServerCertificateErrorActions() = 0;
};
struct ICoreWebView2_15 : ICoreWebView2_14 {
  virtual HRESULT STDMETHODCALLTYPE slot109_add_FaviconChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot110_remove_FaviconChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot111_get_FaviconUri() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot112_GetFavicon() = 0;
};
struct ICoreWebView2_16 : ICoreWebView2_15 {
  virtual HRESULT STDMETHODCALLTYPE slot113_Print() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot114_ShowPrintUI() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot115_PrintToPdfStream() = 0;
};
struct ICoreWebView2_17 : ICoreWebView2_16 {
  virtual HRESULT STDMETHODCALLTYPE slot116_PostSharedBufferToScript() = 0;
};
struct ICoreWebView2_18 : ICoreWebView2_17 {
  // Continues at 117 because ICoreWebView2_17 ends at 116. Reached with kIidWebView18; on a
  // runtime that does not know it the query fails and external links keep the engine's own
  // behaviour.
  virtual HRESULT STDMETHODCALLTYPE add_LaunchingExternalUriScheme(
      ICoreWebView2LaunchingExternalUriSchemeEventHandler* handler, EventToken* token) = 0;   // 117
  virtual HRESULT STDMETHODCALLTYPE remove_LaunchingExternalUriScheme(EventToken token) = 0;  // 118
};
// COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL: how much memory the engine aims to keep for the view.
using MemoryUsageTargetLevel = std::int32_t;
// Meant to be switched with the state of the view: low while it is hidden in the background,
// normal again before it is shown.
inline constexpr MemoryUsageTargetLevel kMemoryUsageTargetNormal = 0;
inline constexpr MemoryUsageTargetLevel kMemoryUsageTargetLow = 1;

struct ICoreWebView2_19 : ICoreWebView2_18 {
  virtual HRESULT STDMETHODCALLTYPE get_MemoryUsageTargetLevel(MemoryUsageTargetLevel* level) = 0;  // 119
  // Setting low does not stop the page: scripts go on running, though pages may respond more
  // slowly as memory is reclaimed. Nothing raises the level again by itself, so each change to low
  // needs its counterpart.
  virtual HRESULT STDMETHODCALLTYPE put_MemoryUsageTargetLevel(MemoryUsageTargetLevel level) = 0;   // 120
};
struct ICoreWebView2_20 : ICoreWebView2_19 {
  virtual HRESULT STDMETHODCALLTYPE slot121_get_FrameId() = 0;
};
struct ICoreWebView2_21 : ICoreWebView2_20 {
  virtual HRESULT STDMETHODCALLTYPE slot122_ExecuteScriptWithResult() = 0;
};
struct ICoreWebView2_22 : ICoreWebView2_21 {
  virtual HRESULT STDMETHODCALLTYPE slot123_AddWebResourceRequestedFilterWithRequestSourceKinds() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot124_RemoveWebResourceRequestedFilterWithRequestSourceKinds() = 0;
};
struct ICoreWebView2_23 : ICoreWebView2_22 {
  virtual HRESULT STDMETHODCALLTYPE slot125_PostWebMessageAsJsonWithAdditionalObjects() = 0;
};

// A notification the page made (new Notification(...)). Unless the host takes it (put_Handled(TRUE)
// on the event's arguments) the engine shows it with its own UI; a host that takes it shows it
// itself and tells the page: ReportShown first, then ReportClicked or ReportClosed.
using TextDirectionKind = std::int32_t;
struct ICoreWebView2Deferral;
struct ICoreWebView2Notification;
struct ICoreWebView2NotificationCloseRequestedEventHandler : IUnknown {
  // The page has called close() on its notification, so the program should take down what it shows
  // for it. sender says which one, in case several are up.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Notification* sender, IUnknown* args) = 0;
};
// Stands for the notification after the event is over, so the program keeps a reference for as
// long as its own display is up; the reports and the close event go through this object.
struct ICoreWebView2Notification : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE add_CloseRequested(
      ICoreWebView2NotificationCloseRequestedEventHandler* handler, EventToken* token) = 0;    // 3
  virtual HRESULT STDMETHODCALLTYPE remove_CloseRequested(EventToken token) = 0;               // 4
  // Raises the page's show event. The reports are how the page learns of anything at all once the
  // program has taken the notification, so leaving them out leaves its handlers silent.
  virtual HRESULT STDMETHODCALLTYPE ReportShown() = 0;                                         // 5
  virtual HRESULT STDMETHODCALLTYPE ReportClicked() = 0;                                       // 6
  virtual HRESULT STDMETHODCALLTYPE ReportClosed() = 0;                                        // 7
  virtual HRESULT STDMETHODCALLTYPE get_Body(LPWSTR* value) = 0;                               // 8
  virtual HRESULT STDMETHODCALLTYPE get_Direction(TextDirectionKind* value) = 0;               // 9
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;                           // 10
  // Notifications from one origin with the same tag replace each other: a second one tagged "mail"
  // takes the place of the first instead of stacking. get_ShouldRenotify tells whether the user
  // should be alerted again then.
  virtual HRESULT STDMETHODCALLTYPE get_Tag(LPWSTR* value) = 0;                                // 11
  virtual HRESULT STDMETHODCALLTYPE get_IconUri(LPWSTR* value) = 0;                            // 12
  virtual HRESULT STDMETHODCALLTYPE get_Title(LPWSTR* value) = 0;                              // 13
  virtual HRESULT STDMETHODCALLTYPE get_BadgeUri(LPWSTR* value) = 0;                           // 14
  virtual HRESULT STDMETHODCALLTYPE get_BodyImageUri(LPWSTR* value) = 0;                       // 15
  virtual HRESULT STDMETHODCALLTYPE get_ShouldRenotify(BOOL* value) = 0;                       // 16
  virtual HRESULT STDMETHODCALLTYPE get_RequiresInteraction(BOOL* value) = 0;                  // 17
  virtual HRESULT STDMETHODCALLTYPE get_IsSilent(BOOL* value) = 0;                             // 18
  // Milliseconds since the start of 1970, as in JavaScript, held in a double. Divide by 1000 for a
  // time_t: 1500000.0 is 1500 seconds after the start of 1970.
  virtual HRESULT STDMETHODCALLTYPE get_Timestamp(double* value) = 0;                          // 19
  // The array is allocated for the caller and freed with CoTaskMemFree. Read exactly count
  // entries, as there is no end marker, and allow for a count of zero.
  virtual HRESULT STDMETHODCALLTYPE GetVibrationPattern(UINT32* count, UINT64** pattern) = 0;  // 20
};
struct ICoreWebView2NotificationReceivedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_SenderOrigin(LPWSTR* value) = 0;                      // 3
  virtual HRESULT STDMETHODCALLTYPE get_Notification(ICoreWebView2Notification** value) = 0;  // 4
  // The setter comes before the getter here, the other way round from the download arguments.
  // Swapped declarations would still compile, but put_Handled(TRUE) would then reach the getter,
  // which would take the 1 for an address and write through it.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) = 0;                              // 5
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) = 0;                             // 6
  // Leaves time to decide outside Invoke whether to take the notification. The engine holds its
  // own display back until Complete, so a forgotten one means that nothing is shown.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;        // 7
};
struct ICoreWebView2NotificationReceivedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NotificationReceivedEventArgs* args) = 0;
};
struct ICoreWebView2_24 : ICoreWebView2_23 {
  // The last slots in the chain: 125 is the end of ICoreWebView2_23, so these are 126 and 127. A
  // web view queried with kIidWebView24 also gives access to the base methods through the same
  // pointer.
  virtual HRESULT STDMETHODCALLTYPE add_NotificationReceived(
      ICoreWebView2NotificationReceivedEventHandler* handler, EventToken* token) = 0;   // 126
  virtual HRESULT STDMETHODCALLTYPE remove_NotificationReceived(EventToken token) = 0;  // 127
};

// Getters and setters alternate from slot 3 through the whole settings chain, so a getter always
// has an odd slot and its setter the next even one. A new pair that breaks this pattern is a quick
// sign of a missed or doubled line.
struct ICoreWebView2Settings : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* value) = 0;                 // 3
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) = 0;                  // 4
  // Has to stay TRUE for messages in both directions; with FALSE the page's postMessage calls do
  // not reach the program.
  virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* value) = 0;             // 5
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) = 0;              // 6
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* value) = 0;  // 7
  // FALSE passes alert, confirm, prompt and the leave question to the script dialog event. Without
  // a handler there they simply do not appear, so turn this off only together with
  // add_ScriptDialogOpening.
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) = 0;   // 8
  virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* value) = 0;              // 9
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) = 0;               // 10
  virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* value) = 0;              // 11
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) = 0;               // 12
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* value) = 0;   // 13
  // FALSE removes the menu entirely, including the event that lets the program edit it. To change
  // the items keep this TRUE and work in the ContextMenuRequested handler.
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) = 0;    // 14
  virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* value) = 0;           // 15
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL value) = 0;            // 16
  virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* value) = 0;            // 17
  // Covers the user's zoom by Ctrl with the wheel or with plus and minus. The controller's
  // put_ZoomFactor works regardless.
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) = 0;             // 18
  virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* value) = 0;       // 19
  virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) = 0;        // 20
};

// Each later settings interface is asked for by QueryInterface on the settings object. Ask for the
// lowest one that has the wanted member: code that needs only slots up to 24 and asks for the
// fourth would lose them on a runtime that stops at the third.
struct ICoreWebView2Settings2 : ICoreWebView2Settings {
  virtual HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) = 0;  // 21
  virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) = 0;  // 22
};
struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
  virtual HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* value) = 0;  // 23
  // FALSE turns off the browser's own shortcuts, such as reload, find and print. Editing and
  // movement keys like Ctrl+C and the arrows keep working, and the AcceleratorKeyPressed event is
  // still raised.
  virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) = 0;   // 24
};
struct ICoreWebView2Settings4 : ICoreWebView2Settings3 {
  virtual HRESULT STDMETHODCALLTYPE get_IsPasswordAutosaveEnabled(BOOL* value) = 0;  // 25
  virtual HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL value) = 0;   // 26
  virtual HRESULT STDMETHODCALLTYPE get_IsGeneralAutofillEnabled(BOOL* value) = 0;   // 27
  virtual HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL value) = 0;    // 28
};
using PdfToolbarItems = std::int32_t;
struct ICoreWebView2Settings5 : ICoreWebView2Settings4 {
  virtual HRESULT STDMETHODCALLTYPE get_IsPinchZoomEnabled(BOOL* value) = 0;  // 29
  virtual HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL value) = 0;   // 30
};
struct ICoreWebView2Settings6 : ICoreWebView2Settings5 {
  virtual HRESULT STDMETHODCALLTYPE get_IsSwipeNavigationEnabled(BOOL* value) = 0;  // 31
  virtual HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL value) = 0;   // 32
};
struct ICoreWebView2Settings7 : ICoreWebView2Settings6 {
  // The value is a set of bits, one for each toolbar button to hide, so read it, combine with |
  // and write it back to keep the buttons already hidden.
  virtual HRESULT STDMETHODCALLTYPE get_HiddenPdfToolbarItems(PdfToolbarItems* value) = 0;  // 33
  virtual HRESULT STDMETHODCALLTYPE put_HiddenPdfToolbarItems(PdfToolbarItems value) = 0;   // 34
};
struct ICoreWebView2Settings8 : ICoreWebView2Settings7 {
  virtual HRESULT STDMETHODCALLTYPE get_IsReputationCheckingRequired(BOOL* value) = 0;  // 35
  // This setting is shared by the web views of one profile: the check stays on as long as one of
  // them still asks for it, so FALSE on a single view may change nothing.
  virtual HRESULT STDMETHODCALLTYPE put_IsReputationCheckingRequired(BOOL value) = 0;   // 36
};
// Drag regions of the page's style (`app-region: drag`) act as the window's caption.
struct ICoreWebView2Settings9 : ICoreWebView2Settings8 {
  virtual HRESULT STDMETHODCALLTYPE get_IsNonClientRegionSupportEnabled(BOOL* value) = 0;  // 37
  virtual HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL value) = 0;   // 38
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  // The address of the document that sent the message, which is not always the page the program
  // loaded, since the user may have navigated on. Check it before acting on the content.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;              // 3
  // Works for any message. A string arrives with its JSON quotes and escapes, so postMessage("hi")
  // gives four characters, quotes included, where TryGetWebMessageAsString gives two.
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;      // 4
  // Fails when the page posted something other than a string, an object for instance. That is an
  // ordinary outcome, not a broken message, so fall back to get_WebMessageAsJson or ignore it.
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) = 0;  // 5
};

// The features a window.open asked for, as the engine parsed them.
struct ICoreWebView2WindowFeatures : IUnknown {
  // The Has getters say whether the page gave the numbers at all. Ask them first: a left and top
  // of 0 without a position means "not given" and not the corner of the screen.
  virtual HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* value) = 0;              // 3
  virtual HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* value) = 0;                  // 4
  virtual HRESULT STDMETHODCALLTYPE get_Left(UINT32* value) = 0;                   // 5
  virtual HRESULT STDMETHODCALLTYPE get_Top(UINT32* value) = 0;                    // 6
  // Height comes before width in this interface, against the usual order. Both are UINT32*, so
  // exchanging them would compile and run and only show as windows with their sides swapped.
  virtual HRESULT STDMETHODCALLTYPE get_Height(UINT32* value) = 0;                 // 7
  virtual HRESULT STDMETHODCALLTYPE get_Width(UINT32* value) = 0;                  // 8
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayMenuBar(BOOL* value) = 0;     // 9
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayStatus(BOOL* value) = 0;      // 10
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayToolbar(BOOL* value) = 0;     // 11
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayScrollBars(BOOL* value) = 0;  // 12
};

struct ICoreWebView2Deferral;
struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                                        // 3
  // Gives the engine the web view that becomes the opened window, so that window.open returns a
  // working reference to it. The view must come from the same environment and should not have been
  // navigated, as the engine loads the requested address into it.
  virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) = 0;                        // 4
  virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) = 0;                       // 5
  // Stops the engine from opening its own window. With TRUE and no put_NewWindow the page gets
  // null from window.open, which is the way to block a popup or to open the address elsewhere. As
  // in the notification arguments, the setter holds the lower slot.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;                                   // 6
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;                                  // 7
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) = 0;                             // 8
  // Nearly always needed with put_NewWindow, because a new controller is made asynchronously. The
  // order is: take the deferral, call CreateCoreWebView2Controller, and in its handler fetch the
  // web view, call put_NewWindow and put_Handled(TRUE), then Complete. If creation fails, Complete
  // must be called all the same or the opening page stays waiting.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;               // 9
  virtual HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** features) = 0;  // 10
};

// What the engine knows of a frame: the one that asked for a new window, say.
struct ICoreWebView2FrameInfo : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) = 0;      // 3
  // The address of the frame's document, which for a request from an iframe differs from the top
  // page's.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;  // 4
};

// Later members of the new-window request, reached by QueryInterface.
struct ICoreWebView2NewWindowRequestedEventArgs2 : ICoreWebView2NewWindowRequestedEventArgs {
  // This interface starts after the base's last slot, 10. A named target matters when the page
  // uses the same name again and expects the same window to be reused.
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) = 0;  // 11: the target name asked for
};
struct ICoreWebView2NewWindowRequestedEventArgs3 : ICoreWebView2NewWindowRequestedEventArgs2 {
  // Asked for with kIidNewWindowRequestedEventArgs3; the frame returned carries a reference the
  // caller releases.
  virtual HRESULT STDMETHODCALLTYPE get_OriginalSourceFrameInfo(ICoreWebView2FrameInfo** frame) = 0;  // 12
};

// The page asks to close its window (window.close()).
struct ICoreWebView2WindowCloseRequestedEventHandler : IUnknown {
  // A request, not a fact: nothing closes unless the program acts on it. Closing the controller
  // inside this call would pull the web view away beneath its own event, so it is better posted to
  // run after the return.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                    // 3
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) = 0;         // 4
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) = 0;      // 5
  virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(IUnknown** headers) = 0;  // 6
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;                // 7
  // TRUE stops the navigation before a request is sent. The completed event still follows, with
  // kWebErrorOperationCanceled, so a handler there should not show that as an error.
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;                 // 8
  // The same number appears in the content-loading and completed arguments, which lets a handler
  // match the stages of one navigation and drop late news of an earlier one. Its slot differs in
  // the three interfaces: 9 here, 4 and 5 there.
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;            // 9
};

// COREWEBVIEW2_WEB_ERROR_STATUS: why a navigation failed.
using WebErrorStatus = std::int32_t;
inline constexpr WebErrorStatus kWebErrorCertificateFirst = 1;  // 1..5: the certificate did not verify
// Both ends belong to the range, so the test is status >= 1 && status <= 5. A status of 0 stands
// for an unknown cause and must not count as a certificate error.
inline constexpr WebErrorStatus kWebErrorCertificateLast = 5;
// The named values from here to 14 skip 8, and WebView2 has others beyond them, so a switch over
// the status needs a default branch.
inline constexpr WebErrorStatus kWebErrorServerUnreachable = 6;
inline constexpr WebErrorStatus kWebErrorTimeout = 7;
inline constexpr WebErrorStatus kWebErrorConnectionAborted = 9;
inline constexpr WebErrorStatus kWebErrorConnectionReset = 10;
inline constexpr WebErrorStatus kWebErrorDisconnected = 11;
inline constexpr WebErrorStatus kWebErrorCannotConnect = 12;
inline constexpr WebErrorStatus kWebErrorHostNameNotResolved = 13;
// Also reported when the program cancelled in the starting event or when a newer navigation
// replaced this one. Usually no reason for an error page, as the view keeps or is about to get
// other content.
inline constexpr WebErrorStatus kWebErrorOperationCanceled = 14;

struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) = 0;                // 3
  // Tells why only when get_IsSuccess gave FALSE. It speaks of the connection, while the server's
  // own answer is in get_HttpStatusCode of the later interface.
  virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(WebErrorStatus* status) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;                // 5
};

// Later members of the completed navigation's arguments, reached by QueryInterface.
struct ICoreWebView2NavigationCompletedEventArgs2 : ICoreWebView2NavigationCompletedEventArgs {
  virtual HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* status) = 0;  // 6: 0 when no response came
};

// A new document begins to load in the top frame (its commit).
struct ICoreWebView2ContentLoadingEventArgs : IUnknown {
  // TRUE when the document being loaded is the engine's own error page, so the program should not
  // treat it as the address it asked for.
  virtual HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* error_page) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;       // 4
};
// Told when the page's document enters or leaves full screen; its args are a plain IUnknown.
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler : IUnknown {
  // Nothing about the direction is passed; ask sender with get_ContainsFullScreenElement.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

struct ICoreWebView2ContentLoadingEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2ContentLoadingEventArgs* args) = 0;
};

// Requests the program answers itself (the local origin).
using WebResourceContext = std::int32_t;
// Used as the context of AddWebResourceRequestedFilter, and compared with what get_ResourceContext
// returns. "All" belongs to the filter: a request itself reports its actual sort, such as 1 for a
// document.
inline constexpr WebResourceContext kWebResourceContextAll = 0;
inline constexpr WebResourceContext kWebResourceContextDocument = 1;
struct ICoreWebView2Deferral;
struct ICoreWebView2WebResourceRequest : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;             // 3
  virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;             // 4
  virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;       // 5
  virtual HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) = 0;       // 6
  // The body of the request, which can be null when there is none, as for a GET, even though the
  // call succeeds. Test the pointer before reading the stream.
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;   // 7
  virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;    // 8
  virtual HRESULT STDMETHODCALLTYPE get_Headers(IUnknown** headers) = 0;  // 9
};
struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;  // 3
  // Null until a response has been set, so the getter can tell whether an earlier handler has
  // already answered.
  virtual HRESULT STDMETHODCALLTYPE get_Response(IUnknown** response) = 0;                       // 4
  // Setting a response made with CreateWebResourceResponse answers the request in place, and it
  // does not go to the network. When nothing is set the engine sends the request on as usual,
  // which for an address that exists only inside the program ends in a failed load.
  virtual HRESULT STDMETHODCALLTYPE put_Response(IUnknown* response) = 0;                        // 5
  // Holds back this one request while the answer is prepared elsewhere. Set the response before
  // Complete; after that the engine has moved on.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;           // 6
  virtual HRESULT STDMETHODCALLTYPE get_ResourceContext(WebResourceContext* context) = 0;        // 7
};
struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  // The value is one of the kinds near the top, or one without a constant here.
  virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) = 0;  // 3
};

struct ICoreWebView2Deferral : IUnknown {
  // Ends the wait that GetDeferral began; until then the engine treats the event as still being
  // handled. Call it once, after the last change to the arguments, and release the deferral
  // afterwards. Keep a reference to the arguments too if they are used after Invoke has returned.
  virtual HRESULT STDMETHODCALLTYPE Complete() = 0;  // 3
};

struct ICoreWebView2PermissionRequestedEventArgs : IUnknown {
  // The origin that asks, which can be a frame's and not the top page's. A decision per site
  // should be keyed on this address and on the kind together.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                           // 3
  virtual HRESULT STDMETHODCALLTYPE get_PermissionKind(PermissionKind* kind) = 0;       // 4
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) = 0;                // 5
  virtual HRESULT STDMETHODCALLTYPE get_State(PermissionState* state) = 0;              // 6
  // Records the answer. Without this call the state stays at kPermissionDefault and the engine
  // decides. If a deferral was taken the answer counts when it completes, so set the state first.
  virtual HRESULT STDMETHODCALLTYPE put_State(PermissionState state) = 0;               // 7
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;  // 8
};
struct ICoreWebView2PermissionRequestedEventArgs2 : ICoreWebView2PermissionRequestedEventArgs {
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;  // 9
  // TRUE settles a request raised in a frame so that it is not passed on to further handlers. It
  // does not grant or refuse anything; that is put_State's part.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;   // 10
};
// Whether the answer is kept in the profile for later runs (TRUE unless set).
struct ICoreWebView2PermissionRequestedEventArgs3 : ICoreWebView2PermissionRequestedEventArgs2 {
  virtual HRESULT STDMETHODCALLTYPE get_SavesInProfile(BOOL* saves) = 0;  // 11
  // FALSE makes the answer hold for this request only, so the event is raised again next time and
  // the program can keep its own record. With TRUE a stored answer may be applied without asking
  // the program again.
  virtual HRESULT STDMETHODCALLTYPE put_SavesInProfile(BOOL saves) = 0;   // 12
};

// The context menu (ICoreWebView2_11): the engine's items, which the program edits before the
// engine shows them. Note the setter-before-getter order in the item and the event's arguments.
using ContextMenuItemKind = std::int32_t;
// The values jump from 0 to 3 because the check box and radio kinds between them have no constant
// here. Items of those kinds can still be in the engine's menu, so code that walks it must let
// other values pass.
inline constexpr ContextMenuItemKind kContextMenuItemCommand = 0;
inline constexpr ContextMenuItemKind kContextMenuItemSeparator = 3;
inline constexpr ContextMenuItemKind kContextMenuItemSubmenu = 4;

struct ICoreWebView2ContextMenuItem;
struct ICoreWebView2ContextMenuItemCollection : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* count) = 0;                                        // 3
  // The item comes with a reference to release at each turn of a loop. Valid indices run from 0 to
  // count - 1.
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** item) = 0;  // 4
  // Later items move up by one. With items A, B, C, D, removing index 1 puts C there, so a forward
  // loop that then goes on to index 2 skips C. Walk from the end when several are to go.
  virtual HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) = 0;                                // 5
  virtual HRESULT STDMETHODCALLTYPE InsertValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem* item) = 0;  // 6
};
struct ICoreWebView2CustomItemSelectedEventHandler : IUnknown {
  // Raised when the user picks an item the program made itself; the engine's own items carry out
  // their commands without it. The same handler object can serve several items, with sender
  // telling them apart.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2ContextMenuItem* sender, IUnknown* args) = 0;
};
struct ICoreWebView2ContextMenuItem : IUnknown {
  // A fixed English name that does not change with the language, so this is what to compare when
  // looking for a given engine item. get_Label is the translated text, meant for display.
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) = 0;                                    // 3
  virtual HRESULT STDMETHODCALLTYPE get_Label(LPWSTR* label) = 0;                                  // 4
  // The value for put_SelectedCommandId when the program draws the menu itself. Look it up from
  // the item each time and do not store it, as the numbers are not promised to stay the same.
  virtual HRESULT STDMETHODCALLTYPE get_CommandId(INT32* id) = 0;                                  // 5
  virtual HRESULT STDMETHODCALLTYPE get_ShortcutKeyDescription(LPWSTR* text) = 0;                  // 6
  virtual HRESULT STDMETHODCALLTYPE get_Icon(IStream** icon) = 0;                                  // 7
  virtual HRESULT STDMETHODCALLTYPE get_Kind(ContextMenuItemKind* kind) = 0;                       // 8
  // The setter comes first here and for the checked state below. Meant for items created by the
  // program; the state of the engine's items is the engine's to set.
  virtual HRESULT STDMETHODCALLTYPE put_IsEnabled(BOOL enabled) = 0;                               // 9
  virtual HRESULT STDMETHODCALLTYPE get_IsEnabled(BOOL* enabled) = 0;                              // 10
  virtual HRESULT STDMETHODCALLTYPE put_IsChecked(BOOL checked) = 0;                               // 11
  virtual HRESULT STDMETHODCALLTYPE get_IsChecked(BOOL* checked) = 0;                              // 12
  // Filled for a submenu and null for other kinds. The collection is live, so the insert and
  // remove methods on it build or change the submenu.
  virtual HRESULT STDMETHODCALLTYPE get_Children(ICoreWebView2ContextMenuItemCollection** children) = 0;  // 13
  virtual HRESULT STDMETHODCALLTYPE add_CustomItemSelected(ICoreWebView2CustomItemSelectedEventHandler* handler,
                                                           EventToken* token) = 0;  // 14
  virtual HRESULT STDMETHODCALLTYPE remove_CustomItemSelected(EventToken token) = 0;  // 15
};
struct ICoreWebView2ContextMenuTarget : IUnknown {
  // Says what was clicked, for instance plain page, image or selected text. A linked image has
  // both a link and a source address, so ask the Has getters and do not conclude from the kind
  // alone what else is present.
  virtual HRESULT STDMETHODCALLTYPE get_Kind(std::int32_t* kind) = 0;            // 3
  virtual HRESULT STDMETHODCALLTYPE get_IsEditable(BOOL* editable) = 0;          // 4
  virtual HRESULT STDMETHODCALLTYPE get_IsRequestedForMainFrame(BOOL* main) = 0;  // 5
  virtual HRESULT STDMETHODCALLTYPE get_PageUri(LPWSTR* uri) = 0;                // 6
  virtual HRESULT STDMETHODCALLTYPE get_FrameUri(LPWSTR* uri) = 0;               // 7
  // TRUE is the condition for get_LinkUri to hold something; the same pairing follows for link
  // text, source and selection. Ask first and fetch after.
  virtual HRESULT STDMETHODCALLTYPE get_HasLinkUri(BOOL* has) = 0;               // 8
  virtual HRESULT STDMETHODCALLTYPE get_LinkUri(LPWSTR* uri) = 0;                // 9
  virtual HRESULT STDMETHODCALLTYPE get_HasLinkText(BOOL* has) = 0;              // 10
  virtual HRESULT STDMETHODCALLTYPE get_LinkText(LPWSTR* text) = 0;              // 11
  virtual HRESULT STDMETHODCALLTYPE get_HasSourceUri(BOOL* has) = 0;             // 12
  virtual HRESULT STDMETHODCALLTYPE get_SourceUri(LPWSTR* uri) = 0;              // 13
  virtual HRESULT STDMETHODCALLTYPE get_HasSelection(BOOL* has) = 0;             // 14
  virtual HRESULT STDMETHODCALLTYPE get_SelectionText(LPWSTR* text) = 0;         // 15
};
struct ICoreWebView2ContextMenuRequestedEventArgs : IUnknown {
  // The collection is the menu to be shown, not a copy: items inserted or removed during the event
  // appear or vanish in it. With put_Handled(TRUE) it is only the data for the program's own menu.
  virtual HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** items) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** target) = 0;  // 4
  // Relative to the top left of the web view, not the screen. A menu the program draws itself
  // needs the position of the view added first: {30, 40} in a view whose corner is at {100, 200}
  // on screen opens at {130, 240}.
  virtual HRESULT STDMETHODCALLTYPE get_Location(POINT* location) = 0;                                  // 5
  // For a menu the program shows itself: names the engine command the user chose, which the engine
  // carries out once the event ends. Set it before completing the deferral.
  virtual HRESULT STDMETHODCALLTYPE put_SelectedCommandId(INT32 id) = 0;                                // 6
  virtual HRESULT STDMETHODCALLTYPE get_SelectedCommandId(INT32* id) = 0;                               // 7
  // TRUE keeps the engine's menu from opening. Leave it FALSE when the items were only edited, or
  // the edited menu will not appear.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;                                      // 8
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;                                     // 9
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;                  // 10
};
struct ICoreWebView2ContextMenuRequestedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ContextMenuRequestedEventArgs* args) = 0;
};
// ICoreWebView2Environment2 to 9 in one: only the last slot is called.
struct ICoreWebView2Environment9 : ICoreWebView2Environment {
  // The placeholders run from 8, right after the base's last slot, to 18, so that
  // CreateContextMenuItem lands on 19. The step through interfaces 2 to 8 is left out, which
  // changes nothing in the vtable because each of them only appends its methods.
  virtual HRESULT STDMETHODCALLTYPE slot8_CreateWebResourceRequest() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot9_CreateCoreWebView2CompositionController() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot10_CreateCoreWebView2PointerInfo() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot11_GetAutomationProviderForWindow() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot12_add_BrowserProcessExited() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot13_remove_BrowserProcessExited() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot14_CreatePrintSettings() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot15_get_UserDataFolder() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot16_add_ProcessInfosChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot17_remove_ProcessInfosChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot18_GetProcessInfos() = 0;
  // Returns an item that belongs to no menu yet; InsertValueAtIndex puts it into the collection.
  // Subscribe with add_CustomItemSelected before that, or a click on it goes unnoticed. A
  // separator needs no label and no handler.
  virtual HRESULT STDMETHODCALLTYPE CreateContextMenuItem(LPCWSTR label, IStream* icon, ContextMenuItemKind kind,
                                                          ICoreWebView2ContextMenuItem** item) = 0;  // 19
};

// Here the roles are turned: the host supplies the object and the runtime's loader reads it while
// the environment is being created. Changing a value after that has no effect on the environment
// already made.
struct ICoreWebView2EnvironmentOptions : IUnknown {
  // As the host is the one answering, the string must be a fresh CoTaskMemAlloc copy, which the
  // caller frees. Returning a pointer to a member or a literal would have it freed from under its
  // owner.
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;            // 3
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;            // 4
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;                              // 5
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;                              // 6
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;        // 7
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;        // 8
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;  // 9
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;   // 10
};

// IIDs.
inline constexpr IID kIidEnvironment{
    0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
// An IID names exactly one interface, and QueryInterface matches it byte for byte. A constant
// paired with the wrong struct is not noticed by the compiler: the query may succeed and the calls
// then go through a vtable of another shape, so change a constant and the type it is used with
// together.
inline constexpr IID kIidController{
    0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
inline constexpr IID kIidController2{
    0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
inline constexpr IID kIidWebView{
    0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
inline constexpr IID kIidSettings{
    0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
// Covers the members of the first four settings interfaces, as each contains the ones before it.
// The second has no constant of its own; its user agent slots are reached through this one or the
// third.
inline constexpr IID kIidSettings4{
    0xcb56846c, 0x4168, 0x4d53, {0xb0, 0x4f, 0x03, 0xb6, 0xd6, 0x79, 0x6f, 0xf2}};
inline constexpr IID kIidSettings3{
    0xfdb5ab74, 0xaf33, 0x4854, {0x84, 0xf0, 0x0a, 0x63, 0x1d, 0xeb, 0x5e, 0xba}};
inline constexpr IID kIidSettings6{
    0x11cb3acd, 0x9bc8, 0x43b8, {0x83, 0xbf, 0xf4, 0x07, 0x53, 0x71, 0x4f, 0x87}};
inline constexpr IID kIidSettings8{
    0x9e6b0e8f, 0x86ad, 0x4e81, {0x81, 0x47, 0xa9, 0xb5, 0xed, 0xb6, 0x86, 0x50}};
inline constexpr IID kIidSettings9{
    0x0528a73b, 0xe92d, 0x49f4, {0x92, 0x7a, 0xe5, 0x47, 0xdd, 0xda, 0xa3, 0x7d}};
inline constexpr IID kIidEnvironmentOptions{
    0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
// For the handlers the direction of the query is reversed: the runtime may ask the program's
// object for this IID, and its QueryInterface should answer to it and to IID_IUnknown, adding a
// reference, and with E_NOINTERFACE and a null pointer to others.
inline constexpr IID kIidEnvironmentCompletedHandler{
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
inline constexpr IID kIidControllerCompletedHandler{
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
inline constexpr IID kIidAddScriptCompletedHandler{
    0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
inline constexpr IID kIidWebMessageReceivedHandler{
    0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
inline constexpr IID kIidNewWindowRequestedHandler{
    0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
inline constexpr IID kIidProcessFailedHandler{
    0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
inline constexpr IID kIidPermissionRequestedHandler{
    0x15e1c6a3, 0xc72a, 0x4df3, {0x91, 0xd7, 0xd0, 0x97, 0xfb, 0xec, 0x6b, 0xfd}};
inline constexpr IID kIidNavigationStartingHandler{
    0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
inline constexpr IID kIidNavigationStartingEventArgs{
    0x5b495469, 0xe119, 0x438a, {0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49}};
inline constexpr IID kIidNavigationCompletedHandler{
    0xd33a35bf, 0x1c49, 0x4f98, {0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c}};
inline constexpr IID kIidNavigationCompletedEventArgs{
    0x30d68b7d, 0x20d9, 0x4752, {0xa9, 0xca, 0xec, 0x84, 0x48, 0xfb, 0xb5, 0xc1}};
// Queried on the completed event's arguments to reach get_HttpStatusCode. When the query fails the
// rest of the arguments still works, so only the status code has to be done without.
inline constexpr IID kIidNavigationCompletedEventArgs2{
    0xfdf8b738, 0xee1e, 0x4db2, {0xa3, 0x29, 0x8d, 0x7d, 0x7b, 0x74, 0xd7, 0x92}};
// The facts sheet lists the event's slots but not this handler's IID: this value is unverified here
// (the fake runtime calls the handler without asking for it).
inline constexpr IID kIidContainsFullScreenElementChangedHandler{
    0xe45d98b1, 0xafef, 0x45be, {0x8b, 0xaf, 0x6c, 0x77, 0x28, 0x86, 0x7f, 0x73}};
inline constexpr IID kIidContentLoadingHandler{
    0x364471e7, 0xf2be, 0x4910, {0xbd, 0xba, 0xd7, 0x20, 0x77, 0xd5, 0x1c, 0x4b}};
inline constexpr IID kIidWebResourceRequestedHandler{
    0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
inline constexpr IID kIidDocumentTitleChangedHandler{
    0xf5f2b923, 0x953e, 0x4042, {0x9f, 0x95, 0xf3, 0xa1, 0x18, 0xe1, 0xaf, 0xd4}};
inline constexpr IID kIidWindowFeatures{
    0x5eaf559f, 0xb46e, 0x4397, {0x88, 0x60, 0xe4, 0x22, 0xf2, 0x87, 0xff, 0x1e}};
inline constexpr IID kIidNewWindowRequestedEventArgs2{
    0xbbc7baed, 0x74c6, 0x4c92, {0xb6, 0x3a, 0x7f, 0x5a, 0xea, 0xe0, 0x3d, 0xe3}};
// Higher than the constant above it and containing its members. Ask for this one to learn the
// asking frame, and for the second alone when the target name is enough, so that fewer runtimes
// are left out.
inline constexpr IID kIidNewWindowRequestedEventArgs3{
    0x842bed3c, 0x6ad6, 0x4dd9, {0xb9, 0x38, 0x28, 0xc9, 0x66, 0x67, 0xad, 0x66}};
inline constexpr IID kIidFrameInfo{
    0xda86b8a1, 0xbdf3, 0x4f11, {0x99, 0x55, 0x52, 0x8c, 0xef, 0xa5, 0x97, 0x27}};
inline constexpr IID kIidWindowCloseRequestedHandler{
    0x5c19e9e0, 0x092f, 0x486b, {0xaf, 0xfa, 0xca, 0x82, 0x31, 0x91, 0x30, 0x39}};
inline constexpr IID kIidWebView18{
    0x7a626017, 0x28be, 0x49b2, {0xb8, 0x65, 0x3b, 0xa2, 0xb3, 0x52, 0x2d, 0x90}};
inline constexpr IID kIidLaunchingExternalUriSchemeEventArgs{
    0x07d1a6c3, 0x7175, 0x4ba1, {0x93, 0x06, 0xe5, 0x93, 0xca, 0x07, 0xe4, 0x6c}};
inline constexpr IID kIidLaunchingExternalUriSchemeHandler{
    0x74f712e0, 0x8165, 0x43a9, {0xa1, 0x3f, 0x0c, 0xce, 0x59, 0x7e, 0x75, 0xdf}};
// UNVERIFIED (from the public documentation, not the interface facts): the script dialog's handler
// and arguments.
inline constexpr IID kIidScriptDialogOpeningHandler{
    0xef381bf9, 0xafa8, 0x4e37, {0x91, 0xc4, 0x8a, 0xc4, 0x85, 0x24, 0xbd, 0xfb}};
inline constexpr IID kIidScriptDialogOpeningEventArgs{
    0x7390bb70, 0xabe0, 0x4843, {0x95, 0x29, 0xf1, 0x43, 0xb3, 0x1b, 0x03, 0xd6}};
// Version constants exist for the interfaces whose members are typed above. A web view that
// answers to a later one also has the earlier ones in its vtable, but each feature is best asked
// for by its own, so that a missing late feature does not take an earlier one with it.
inline constexpr IID kIidWebView19{
    0x6921f954, 0x79b0, 0x437f, {0xa9, 0x97, 0xc8, 0x58, 0x11, 0x89, 0x7c, 0x68}};
inline constexpr IID kIidWebView24{
    0x39a7ad55, 0x4287, 0x5cc1, {0x88, 0xa1, 0xc6, 0xf4, 0x58, 0x59, 0x38, 0x24}};
inline constexpr IID kIidNotificationReceivedEventArgs{
    0x1512dd5b, 0x5514, 0x4f85, {0x88, 0x6e, 0x21, 0xc3, 0xa4, 0xc9, 0xcf, 0xe6}};
inline constexpr IID kIidNotification{
    0xb7434d98, 0x6bc8, 0x419d, {0x9d, 0xa5, 0xfb, 0x5a, 0x96, 0xd4, 0xda, 0xcd}};
inline constexpr IID kIidNotificationReceivedHandler{
    0x89c5d598, 0x8788, 0x423b, {0xbe, 0x97, 0xe6, 0xe0, 0x1c, 0x0f, 0x9e, 0xe3}};
inline constexpr IID kIidNotificationCloseRequestedHandler{
    0x47c32d23, 0x1e94, 0x4733, {0x85, 0xf1, 0xd9, 0xbf, 0x4a, 0xcd, 0x09, 0x74}};
// The third version is asked for directly; through it put_Handled of the second is available as
// well.
inline constexpr IID kIidPermissionRequestedEventArgs3{
    0xe61670bc, 0x3dce, 0x4177, {0x86, 0xd2, 0xc6, 0x29, 0xae, 0x3c, 0xb6, 0xac}};
inline constexpr IID kIidWebView4{
    0x20d02d59, 0x6df2, 0x42dc, {0xbd, 0x06, 0xf9, 0x8a, 0x69, 0x4b, 0x13, 0x02}};
inline constexpr IID kIidWebView9{
    0x4d7b2eab, 0x9fdc, 0x468d, {0xb9, 0x98, 0xa9, 0x26, 0x0b, 0x5e, 0xd6, 0x51}};
inline constexpr IID kIidDownloadStartingHandler{
    0xefedc989, 0xc396, 0x41ca, {0x83, 0xf7, 0x07, 0xf8, 0x45, 0xa5, 0x57, 0x24}};
inline constexpr IID kIidBytesReceivedChangedHandler{
    0x828e8ab6, 0xd94c, 0x4264, {0x9c, 0xef, 0x52, 0x17, 0x17, 0x0d, 0x62, 0x51}};
inline constexpr IID kIidWebView11{
    0x0be78e56, 0xc193, 0x4051, {0xb9, 0x43, 0x23, 0xb4, 0x60, 0xc0, 0x8b, 0xdb}};
inline constexpr IID kIidContextMenuRequestedHandler{
    0x04d3fe1d, 0xab87, 0x42fb, {0xa8, 0x98, 0xda, 0x24, 0x1d, 0x35, 0xb6, 0x3c}};
inline constexpr IID kIidCustomItemSelectedHandler{
    0x49e1d0bc, 0xfe9e, 0x4481, {0xb7, 0xc2, 0x32, 0x32, 0x4a, 0xa2, 0x19, 0x98}};
// Asked of the environment, not of the web view, before the program can add items of its own to a
// context menu.
inline constexpr IID kIidEnvironment9{
    0xf06f41bf, 0x4b5a, 0x49d8, {0xb9, 0xf6, 0xfa, 0x16, 0xcd, 0x29, 0xf2, 0x74}};
inline constexpr IID kIidMoveFocusRequestedHandler{
    0x69035451, 0x6dc7, 0x4cb8, {0x9b, 0xce, 0xb2, 0xbd, 0x70, 0xad, 0x28, 0x9f}};
inline constexpr IID kIidAcceleratorKeyPressedHandler{
    0xb29c7e28, 0xfa79, 0x41a8, {0x8e, 0x44, 0x65, 0x81, 0x1c, 0x76, 0xdc, 0xb2}};

// Every interface is one vtable pointer and nothing else.
static_assert(sizeof(ICoreWebView2) == sizeof(void*));
// A data member, a second base with virtual methods or a virtual base would make the object larger
// than one pointer and fail here. Slot order is beyond these checks: two exchanged methods leave
// the size the same.
static_assert(sizeof(ICoreWebView2_19) == sizeof(void*));
static_assert(sizeof(ICoreWebView2ScriptDialogOpeningEventArgs) == sizeof(void*));
static_assert(sizeof(ICoreWebView2LaunchingExternalUriSchemeEventArgs) == sizeof(void*));
static_assert(sizeof(ICoreWebView2_24) == sizeof(void*));
static_assert(sizeof(ICoreWebView2Notification) == sizeof(void*));
static_assert(sizeof(ICoreWebView2Controller) == sizeof(void*));
static_assert(sizeof(ICoreWebView2Controller2) == sizeof(void*));
static_assert(sizeof(ICoreWebView2Environment) == sizeof(void*));
static_assert(sizeof(ICoreWebView2Settings4) == sizeof(void*));
// The end of the settings chain, so the check covers what its bases would add as well: a data
// member in any of them would enlarge this type too.
static_assert(sizeof(ICoreWebView2Settings9) == sizeof(void*));
static_assert(sizeof(ICoreWebView2WebMessageReceivedEventArgs) == sizeof(void*));
static_assert(sizeof(ICoreWebView2PermissionRequestedEventArgs) == sizeof(void*));
static_assert(sizeof(ICoreWebView2PermissionRequestedEventArgs3) == sizeof(void*));
static_assert(sizeof(ICoreWebView2AcceleratorKeyPressedEventArgs) == sizeof(void*));
static_assert(sizeof(ICoreWebView2MoveFocusRequestedEventArgs) == sizeof(void*));
static_assert(sizeof(ICoreWebView2NavigationStartingEventArgs) == sizeof(void*));
static_assert(sizeof(ICoreWebView2EnvironmentOptions) == sizeof(void*));
static_assert(sizeof(ICoreWebView2NavigationCompletedEventArgs) == sizeof(void*));
static_assert(sizeof(ICoreWebView2NewWindowRequestedEventArgs3) == sizeof(void*));
static_assert(sizeof(ICoreWebView2WindowFeatures) == sizeof(void*));

}  // namespace shell::platform::win32::wv2
