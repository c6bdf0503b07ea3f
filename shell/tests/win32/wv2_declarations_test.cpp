// Our WebView2 declarations against the interface facts: every checked method sits at its vtable
// slot, and every IID reads as its GUID. A missing or reordered method, or a stray destructor in an
// interface, moves the slots and fails here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32/wv2_com.hpp"

namespace wv2 = shell::platform::win32::wv2;

namespace {

// The vtable slot of a virtual member function: g++ (Itanium ABI) stores 1 + its byte offset in
// the vtable in the pointer-to-member's first word.
template <typename F>
std::size_t slot_of(F member) {
  // g++ gives a pointer-to-member two words: the function word read below and an adjustment to
  // `this`. An ABI with another layout, such as one whose member pointers are a single word, stops
  // the build here instead of yielding meaningless slots.
  static_assert(sizeof(F) == 2 * sizeof(std::uintptr_t));
  std::uintptr_t words[2];
  // The bytes are copied because C++ has no cast from a pointer-to-member to an integer, and
  // reading it through another pointer type would break the aliasing rules.
  std::memcpy(words, &member, sizeof(words));
  // Vtable entries are pointer-sized, so a virtual function's word is a multiple of that size plus
  // 1. With 8-byte pointers slot 3 is stored as 25: 25 % 8 is 1 and (25 - 1) / 8 is 3. A
  // non-virtual function's word is its address instead. EXPECT only records the failure, so the
  // division still runs and the caller's comparison is made as well.
  EXPECT_EQ(words[0] % sizeof(void*), 1u) << "not a virtual function";
  return (words[0] - 1) / sizeof(void*);
}

// Writes an IID in the registry form, braces and upper-case hex digits, so that it can be compared
// with a plain string literal. Narrowing wchar_t to char by the iterator pair loses nothing, since
// that form holds only ASCII.
std::string guid_text(const IID& iid) {
  wchar_t buffer[64];
  // The result counts the terminating null and is 0 when the buffer is too small. A GUID takes 38
  // characters, so n is 39 and 38 are kept. On 0 the string comes out empty, which matches no
  // expected GUID and so fails the test.
  int n = StringFromGUID2(iid, buffer, 64);
  return std::string(buffer, buffer + (n > 0 ? n - 1 : 0));
}

}  // namespace

// Slots count from zero over the whole inheritance chain. IUnknown's QueryInterface, AddRef and
// Release hold 0 to 2, so an interface derived straight from it starts at 3. Only member addresses
// are taken, so no object and no runtime is needed. A listed method also guards the ones before
// it: drop one of those and its slot falls by one. EXPECT rather than ASSERT shows all the moved
// slots in one run, and the first mismatch in a chain points near the cause.
TEST(WebView2Declarations, MethodsSitAtTheirSlots) {
  using namespace wv2;
  EXPECT_EQ(slot_of(&ICoreWebView2Environment::CreateCoreWebView2Controller), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2Environment::remove_NewBrowserVersionAvailable), 7u);

  // A readable and writable property takes two slots, here with the getter first: visibility holds
  // 3 and 4, the bounds 5 and 6. A setter therefore proves that its getter is declared too, even
  // where the program has no use for it.
  EXPECT_EQ(slot_of(&ICoreWebView2Controller::put_IsVisible), 4u);
  EXPECT_EQ(slot_of(&ICoreWebView2Controller::put_Bounds), 6u);
  EXPECT_EQ(slot_of(&ICoreWebView2Controller::MoveFocus), 12u);
  EXPECT_EQ(slot_of(&ICoreWebView2Controller::NotifyParentWindowPositionChanged), 23u);
  EXPECT_EQ(slot_of(&ICoreWebView2Controller::Close), 24u);
  EXPECT_EQ(slot_of(&ICoreWebView2Controller::get_CoreWebView2), 25u);
  // The second controller interface continues the first. get_CoreWebView2 ends the base at 25, the
  // colour's getter takes 26 and its setter 27.
  EXPECT_EQ(slot_of(&ICoreWebView2Controller2::put_DefaultBackgroundColor), 27u);
  EXPECT_EQ(slot_of(&ICoreWebView2Controller::add_AcceleratorKeyPressed), 19u);
  // An event takes an add and a remove slot. From 13, three events fill 13 to 18, which puts
  // add_AcceleratorKeyPressed at 19.
  EXPECT_EQ(slot_of(&ICoreWebView2Controller::add_MoveFocusRequested), 13u);
  // Numbered web view interfaces derive from one another, so these slots depend on the full length
  // of the earlier ones. A method missing from an earlier interface in the chain would shift this
  // one as well.
  EXPECT_EQ(slot_of(&ICoreWebView2_4::add_DownloadStarting), 75u);
  EXPECT_EQ(slot_of(&ICoreWebView2_4::remove_DownloadStarting), 76u);
  EXPECT_EQ(slot_of(&ICoreWebView2_9::put_DefaultDownloadDialogCornerAlignment), 94u);
  EXPECT_EQ(slot_of(&ICoreWebView2_9::put_DefaultDownloadDialogMargin), 96u);
  EXPECT_EQ(slot_of(&ICoreWebView2DownloadStartingEventArgs::put_ResultFilePath), 7u);
  EXPECT_EQ(slot_of(&ICoreWebView2DownloadStartingEventArgs::GetDeferral), 10u);
  // Three events, with two slots apiece, come before the first getter: 3 + 3 * 2 = 9.
  EXPECT_EQ(slot_of(&ICoreWebView2DownloadOperation::get_Uri), 9u);
  EXPECT_EQ(slot_of(&ICoreWebView2DownloadOperation::get_TotalBytesToReceive), 12u);
  EXPECT_EQ(slot_of(&ICoreWebView2DownloadOperation::Cancel), 18u);
  EXPECT_EQ(slot_of(&ICoreWebView2DownloadOperation::get_CanResume), 21u);
  EXPECT_EQ(slot_of(&ICoreWebView2_11::add_ContextMenuRequested), 100u);
  EXPECT_EQ(slot_of(&ICoreWebView2_11::remove_ContextMenuRequested), 101u);
  EXPECT_EQ(slot_of(&ICoreWebView2ContextMenuRequestedEventArgs::put_Handled), 8u);
  EXPECT_EQ(slot_of(&ICoreWebView2ContextMenuRequestedEventArgs::GetDeferral), 10u);
  EXPECT_EQ(slot_of(&ICoreWebView2ContextMenuItemCollection::InsertValueAtIndex), 6u);
  EXPECT_EQ(slot_of(&ICoreWebView2ContextMenuItem::get_Kind), 8u);
  EXPECT_EQ(slot_of(&ICoreWebView2ContextMenuItem::put_IsEnabled), 9u);
  EXPECT_EQ(slot_of(&ICoreWebView2ContextMenuItem::add_CustomItemSelected), 14u);
  EXPECT_EQ(slot_of(&ICoreWebView2ContextMenuTarget::get_LinkUri), 9u);
  EXPECT_EQ(slot_of(&ICoreWebView2ContextMenuTarget::get_SelectionText), 15u);
  // The first environment interface ends at 7, so slots 8 to 18 belong to the versions between it
  // and this one. They have to be declared in full for this call to reach the right function.
  EXPECT_EQ(slot_of(&ICoreWebView2Environment9::CreateContextMenuItem), 19u);
  EXPECT_EQ(slot_of(&ICoreWebView2MoveFocusRequestedEventArgs::put_Handled), 5u);
  EXPECT_EQ(slot_of(&ICoreWebView2AcceleratorKeyPressedEventArgs::get_VirtualKey), 4u);
  EXPECT_EQ(slot_of(&ICoreWebView2AcceleratorKeyPressedEventArgs::put_Handled), 8u);
  // The base arguments end with GetDeferral at 8. The second version adds a getter and setter at 9
  // and 10, the third another pair at 11 and 12.
  EXPECT_EQ(slot_of(&ICoreWebView2PermissionRequestedEventArgs2::put_Handled), 10u);
  EXPECT_EQ(slot_of(&ICoreWebView2PermissionRequestedEventArgs3::put_SavesInProfile), 12u);

  // The base web view interface runs from 3 to 60. Its last method, remove_WindowCloseRequested,
  // is pinned as well because the later versions are numbered on from there.
  EXPECT_EQ(slot_of(&ICoreWebView2::get_Settings), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2::Navigate), 5u);
  EXPECT_EQ(slot_of(&ICoreWebView2::add_NavigationStarting), 7u);
  EXPECT_EQ(slot_of(&ICoreWebView2::add_NavigationCompleted), 15u);
  EXPECT_EQ(slot_of(&ICoreWebView2::add_PermissionRequested), 23u);
  EXPECT_EQ(slot_of(&ICoreWebView2::add_ProcessFailed), 25u);
  EXPECT_EQ(slot_of(&ICoreWebView2::AddScriptToExecuteOnDocumentCreated), 27u);
  EXPECT_EQ(slot_of(&ICoreWebView2::Reload), 31u);
  EXPECT_EQ(slot_of(&ICoreWebView2::PostWebMessageAsJson), 32u);
  EXPECT_EQ(slot_of(&ICoreWebView2::add_WebMessageReceived), 34u);
  EXPECT_EQ(slot_of(&ICoreWebView2::add_NewWindowRequested), 44u);
  EXPECT_EQ(slot_of(&ICoreWebView2::add_DocumentTitleChanged), 46u);
  EXPECT_EQ(slot_of(&ICoreWebView2::OpenDevToolsWindow), 51u);
  EXPECT_EQ(slot_of(&ICoreWebView2::remove_WindowCloseRequested), 60u);

  // The settings are getter and setter pairs throughout, so the setter of the nth property sits at
  // 2 + 2n: the first at 4, the ninth at 20, which ends the base interface. The later versions
  // carry on the same count, so the tenth, put_UserAgent, is at 22 and the eighteenth at 38.
  EXPECT_EQ(slot_of(&ICoreWebView2Settings::put_IsScriptEnabled), 4u);
  EXPECT_EQ(slot_of(&ICoreWebView2Settings::put_IsWebMessageEnabled), 6u);
  EXPECT_EQ(slot_of(&ICoreWebView2Settings::put_IsStatusBarEnabled), 10u);
  EXPECT_EQ(slot_of(&ICoreWebView2Settings::put_AreDevToolsEnabled), 12u);
  EXPECT_EQ(slot_of(&ICoreWebView2Settings::put_AreDefaultContextMenusEnabled), 14u);
  EXPECT_EQ(slot_of(&ICoreWebView2Settings::put_IsBuiltInErrorPageEnabled), 20u);
  // An inherited method may be named through a later interface, as here. Its slot is the same
  // whichever interface of the chain names it.
  EXPECT_EQ(slot_of(&ICoreWebView2Settings4::put_UserAgent), 22u);
  EXPECT_EQ(slot_of(&ICoreWebView2Settings4::put_IsGeneralAutofillEnabled), 28u);
  EXPECT_EQ(slot_of(&ICoreWebView2Settings9::put_IsPinchZoomEnabled), 30u);
  EXPECT_EQ(slot_of(&ICoreWebView2Settings9::put_IsSwipeNavigationEnabled), 32u);
  EXPECT_EQ(slot_of(&ICoreWebView2Settings9::put_HiddenPdfToolbarItems), 34u);
  EXPECT_EQ(slot_of(&ICoreWebView2Settings9::put_IsReputationCheckingRequired), 36u);
  EXPECT_EQ(slot_of(&ICoreWebView2Settings9::get_IsNonClientRegionSupportEnabled), 37u);
  EXPECT_EQ(slot_of(&ICoreWebView2Settings9::put_IsNonClientRegionSupportEnabled), 38u);

  EXPECT_EQ(slot_of(&ICoreWebView2WebMessageReceivedEventArgs::get_Source), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2WebMessageReceivedEventArgs::get_WebMessageAsJson), 4u);
  // In these arguments the setters come before their getters: put_NewWindow is at 4 and
  // put_Handled at 6, with the getters at 5 and 7. Declaring them in the usual getter-first order
  // would turn a write into a call of the getter.
  EXPECT_EQ(slot_of(&ICoreWebView2NewWindowRequestedEventArgs::put_Handled), 6u);
  EXPECT_EQ(slot_of(&ICoreWebView2NewWindowRequestedEventArgs::get_WindowFeatures), 10u);
  EXPECT_EQ(slot_of(&ICoreWebView2ProcessFailedEventArgs::get_ProcessFailedKind), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2NavigationStartingEventArgs::get_IsUserInitiated), 4u);
  EXPECT_EQ(slot_of(&ICoreWebView2NavigationStartingEventArgs::get_IsRedirected), 5u);
  EXPECT_EQ(slot_of(&ICoreWebView2NavigationStartingEventArgs::put_Cancel), 8u);
  EXPECT_EQ(slot_of(&ICoreWebView2NavigationStartingEventArgs::get_NavigationId), 9u);
  EXPECT_EQ(slot_of(&ICoreWebView2NewWindowRequestedEventArgs::get_IsUserInitiated), 8u);
  EXPECT_EQ(slot_of(&ICoreWebView2WebMessageReceivedEventArgs::TryGetWebMessageAsString), 5u);
  EXPECT_EQ(slot_of(&ICoreWebView2PermissionRequestedEventArgs::put_State), 7u);
  EXPECT_EQ(slot_of(&ICoreWebView2PermissionRequestedEventArgs::GetDeferral), 8u);
  EXPECT_EQ(slot_of(&ICoreWebView2Deferral::Complete), 3u);
  // The options object is supplied by the program and read by the runtime, so a wrong slot here
  // makes the runtime call the wrong method of ours. Four properties in pairs from 3 put the last
  // setter at 10.
  EXPECT_EQ(slot_of(&ICoreWebView2EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount), 10u);

  // A completion or event handler adds one method to IUnknown, so Invoke is at 3. The program
  // implements these interfaces and the runtime calls them by slot. A virtual destructor declared
  // ahead of Invoke would take slots of its own, and the runtime would land in it.
  EXPECT_EQ(slot_of(&ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::Invoke), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::Invoke), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler::Invoke), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2WebMessageReceivedEventHandler::Invoke), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2PermissionRequestedEventHandler::Invoke), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2NavigationStartingEventHandler::Invoke), 3u);
  // Slots 7, 15 and 46 of the web view and 20 of the settings are also expected further up, so a
  // change to one of them has to be made in both places.
  EXPECT_EQ(slot_of(&ICoreWebView2::add_NavigationStarting), 7u);
  EXPECT_EQ(slot_of(&ICoreWebView2::add_FrameNavigationStarting), 17u);
  EXPECT_EQ(slot_of(&ICoreWebView2::add_NavigationCompleted), 15u);
  EXPECT_EQ(slot_of(&ICoreWebView2::NavigateToString), 6u);
  EXPECT_EQ(slot_of(&ICoreWebView2::add_DocumentTitleChanged), 46u);
  EXPECT_EQ(slot_of(&ICoreWebView2::get_DocumentTitle), 48u);
  EXPECT_EQ(slot_of(&ICoreWebView2Settings::put_IsBuiltInErrorPageEnabled), 20u);
  EXPECT_EQ(slot_of(&ICoreWebView2NavigationCompletedEventArgs::get_IsSuccess), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2NavigationCompletedEventArgs::get_WebErrorStatus), 4u);
  EXPECT_EQ(slot_of(&ICoreWebView2NavigationCompletedEventHandler::Invoke), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2DocumentTitleChangedEventHandler::Invoke), 3u);

  EXPECT_EQ(slot_of(&ICoreWebView2::add_ContentLoading), 9u);
  EXPECT_EQ(slot_of(&ICoreWebView2::add_WebResourceRequested), 55u);
  EXPECT_EQ(slot_of(&ICoreWebView2::AddWebResourceRequestedFilter), 57u);
  EXPECT_EQ(slot_of(&ICoreWebView2Environment::CreateWebResourceResponse), 4u);
  // The base arguments fill 3 to 5, ending with the navigation id, so the status code is the first
  // method of the second version.
  EXPECT_EQ(slot_of(&ICoreWebView2NavigationCompletedEventArgs2::get_HttpStatusCode), 6u);
  EXPECT_EQ(slot_of(&ICoreWebView2ContentLoadingEventArgs::get_IsErrorPage), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2ContentLoadingEventArgs::get_NavigationId), 4u);
  EXPECT_EQ(slot_of(&ICoreWebView2ContentLoadingEventHandler::Invoke), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2WebResourceRequest::get_Uri), 3u);
  // The URI, method and content each have a getter and a setter, filling 3 to 8 before the
  // headers.
  EXPECT_EQ(slot_of(&ICoreWebView2WebResourceRequest::get_Headers), 9u);
  EXPECT_EQ(slot_of(&ICoreWebView2WebResourceRequestedEventArgs::get_Request), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2WebResourceRequestedEventArgs::put_Response), 5u);
  EXPECT_EQ(slot_of(&ICoreWebView2WebResourceRequestedEventArgs::get_ResourceContext), 7u);
  EXPECT_EQ(slot_of(&ICoreWebView2WebResourceRequestedEventHandler::Invoke), 3u);

  EXPECT_EQ(slot_of(&ICoreWebView2NewWindowRequestedEventArgs::put_NewWindow), 4u);
  EXPECT_EQ(slot_of(&ICoreWebView2NewWindowRequestedEventArgs::GetDeferral), 9u);
  // The name comes from the second version of the arguments and the frame info from the third, so
  // one slot apiece follows get_WindowFeatures at 10.
  EXPECT_EQ(slot_of(&ICoreWebView2NewWindowRequestedEventArgs3::get_Name), 11u);
  EXPECT_EQ(slot_of(&ICoreWebView2NewWindowRequestedEventArgs3::get_OriginalSourceFrameInfo), 12u);
  EXPECT_EQ(slot_of(&ICoreWebView2FrameInfo::get_Source), 4u);
  EXPECT_EQ(slot_of(&ICoreWebView2WindowFeatures::get_HasSize), 4u);
  // Height comes before width. Both getters have the same signature, so swapping them would still
  // compile and a popup would get its sides exchanged; only these slots tell them apart.
  EXPECT_EQ(slot_of(&ICoreWebView2WindowFeatures::get_Height), 7u);
  EXPECT_EQ(slot_of(&ICoreWebView2WindowFeatures::get_Width), 8u);
  EXPECT_EQ(slot_of(&ICoreWebView2WindowFeatures::get_ShouldDisplayScrollBars), 12u);
  EXPECT_EQ(slot_of(&ICoreWebView2WindowCloseRequestedEventHandler::Invoke), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2::add_WindowCloseRequested), 59u);

  // The later web view interfaces: each begins where the one before ends.
  EXPECT_EQ(slot_of(&ICoreWebView2_2::slot61_add_WebResourceResponseReceived), 61u);
  // A name of the form slotNN_ carries its own position, and the expectation keeps the two in
  // step. With the second interface starting at 61 and this one at 68, the second must declare
  // exactly seven methods.
  EXPECT_EQ(slot_of(&ICoreWebView2_3::slot68_TrySuspend), 68u);
  EXPECT_EQ(slot_of(&ICoreWebView2_8::slot81_add_IsMutedChanged), 81u);
  EXPECT_EQ(slot_of(&ICoreWebView2_13::slot105_get_Profile), 105u);
  EXPECT_EQ(slot_of(&ICoreWebView2_16::slot115_PrintToPdfStream), 115u);
  // Slot 115 belongs to version 16 and 117 opens version 18, which leaves one slot, 116, for
  // version 17. The event's add and remove then end at 118, and version 19 begins at 119.
  EXPECT_EQ(slot_of(&ICoreWebView2_18::add_LaunchingExternalUriScheme), 117u);
  EXPECT_EQ(slot_of(&ICoreWebView2_18::remove_LaunchingExternalUriScheme), 118u);
  EXPECT_EQ(slot_of(&ICoreWebView2LaunchingExternalUriSchemeEventArgs::get_InitiatingOrigin), 4u);
  EXPECT_EQ(slot_of(&ICoreWebView2LaunchingExternalUriSchemeEventArgs::put_Cancel), 7u);
  EXPECT_EQ(slot_of(&ICoreWebView2LaunchingExternalUriSchemeEventArgs::GetDeferral), 8u);
  EXPECT_EQ(slot_of(&ICoreWebView2LaunchingExternalUriSchemeEventHandler::Invoke), 3u);
  // The script dialog's arguments, as the public documentation gives them (unverified).
  EXPECT_EQ(slot_of(&ICoreWebView2::add_ScriptDialogOpening), 21u);
  // This is the third settings property, so by the pair count its setter is at 2 + 2 * 3 = 8.
  EXPECT_EQ(slot_of(&ICoreWebView2Settings::put_AreDefaultScriptDialogsEnabled), 8u);
  EXPECT_EQ(slot_of(&ICoreWebView2ScriptDialogOpeningEventArgs::get_Kind), 4u);
  EXPECT_EQ(slot_of(&ICoreWebView2ScriptDialogOpeningEventArgs::Accept), 6u);
  // The result text's getter is at 8, directly before this setter, after the default text at 7.
  EXPECT_EQ(slot_of(&ICoreWebView2ScriptDialogOpeningEventArgs::put_ResultText), 9u);
  EXPECT_EQ(slot_of(&ICoreWebView2ScriptDialogOpeningEventArgs::GetDeferral), 10u);
  EXPECT_EQ(slot_of(&ICoreWebView2_19::get_MemoryUsageTargetLevel), 119u);
  EXPECT_EQ(slot_of(&ICoreWebView2_19::put_MemoryUsageTargetLevel), 120u);
  EXPECT_EQ(slot_of(&ICoreWebView2_20::slot121_get_FrameId), 121u);
  // Version 20 has only slot 121, so 122 and 123 come from version 21 and the matching add of this
  // filter. Version 23 again adds a single method, at 125, and version 24 starts at 126.
  EXPECT_EQ(slot_of(&ICoreWebView2_22::slot124_RemoveWebResourceRequestedFilterWithRequestSourceKinds), 124u);
  EXPECT_EQ(slot_of(&ICoreWebView2_23::slot125_PostWebMessageAsJsonWithAdditionalObjects), 125u);
  EXPECT_EQ(slot_of(&ICoreWebView2_24::add_NotificationReceived), 126u);
  EXPECT_EQ(slot_of(&ICoreWebView2_24::remove_NotificationReceived), 127u);
  EXPECT_EQ(slot_of(&ICoreWebView2NotificationReceivedEventHandler::Invoke), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2NotificationReceivedEventArgs::get_SenderOrigin), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2NotificationReceivedEventArgs::get_Notification), 4u);
  // Setter first again: the sender and the notification hold 3 and 4, so put_Handled is at 5 and
  // its getter at 6.
  EXPECT_EQ(slot_of(&ICoreWebView2NotificationReceivedEventArgs::put_Handled), 5u);
  EXPECT_EQ(slot_of(&ICoreWebView2NotificationReceivedEventArgs::GetDeferral), 7u);
  EXPECT_EQ(slot_of(&ICoreWebView2NotificationCloseRequestedEventHandler::Invoke), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2Notification::add_CloseRequested), 3u);
  EXPECT_EQ(slot_of(&ICoreWebView2Notification::remove_CloseRequested), 4u);
  EXPECT_EQ(slot_of(&ICoreWebView2Notification::ReportShown), 5u);
  EXPECT_EQ(slot_of(&ICoreWebView2Notification::ReportClicked), 6u);
  EXPECT_EQ(slot_of(&ICoreWebView2Notification::ReportClosed), 7u);
  // The notification's properties are read-only, so they take one slot each rather than two: the
  // body at 8, the title five further on at 13, and the vibration pattern after the last of them
  // at 20.
  EXPECT_EQ(slot_of(&ICoreWebView2Notification::get_Body), 8u);
  EXPECT_EQ(slot_of(&ICoreWebView2Notification::get_Title), 13u);
  EXPECT_EQ(slot_of(&ICoreWebView2Notification::GetVibrationPattern), 20u);
}

// A wrong digit in an IID compiles without complaint and shows only at run time, when
// QueryInterface answers that the interface is not supported or a handler does not recognise the
// id it is asked for.
TEST(WebView2Declarations, IidsReadAsTheirGuids) {
  using namespace wv2;
  // The expected text must have braces and upper-case digits, as StringFromGUID2 writes them; the
  // same GUID in lower case would fail. A newly declared IID is covered only once it has a row
  // here.
  const std::pair<const IID*, const char*> cases[] = {
      {&kIidEnvironment, "{B96D755E-0319-4E92-A296-23436F46A1FC}"},
      {&kIidController, "{4D00C0D1-9434-4EB6-8078-8697A560334F}"},
      {&kIidController2, "{C979903E-D4CA-4228-92EB-47EE3FA96EAB}"},
      {&kIidPermissionRequestedEventArgs3, "{E61670BC-3DCE-4177-86D2-C629AE3CB6AC}"},
      {&kIidAcceleratorKeyPressedHandler, "{B29C7E28-FA79-41A8-8E44-65811C76DCB2}"},
      {&kIidMoveFocusRequestedHandler, "{69035451-6DC7-4CB8-9BCE-B2BD70AD289F}"},
      {&kIidWebView11, "{0BE78E56-C193-4051-B943-23B460C08BDB}"},
      {&kIidWebView4, "{20D02D59-6DF2-42DC-BD06-F98A694B1302}"},
      {&kIidWebView9, "{4D7B2EAB-9FDC-468D-B998-A9260B5ED651}"},
      {&kIidDownloadStartingHandler, "{EFEDC989-C396-41CA-83F7-07F845A55724}"},
      {&kIidBytesReceivedChangedHandler, "{828E8AB6-D94C-4264-9CEF-5217170D6251}"},
      {&kIidContextMenuRequestedHandler, "{04D3FE1D-AB87-42FB-A898-DA241D35B63C}"},
      {&kIidCustomItemSelectedHandler, "{49E1D0BC-FE9E-4481-B7C2-32324AA21998}"},
      {&kIidEnvironment9, "{F06F41BF-4B5A-49D8-B9F6-FA16CD29F274}"},
      {&kIidWebView, "{76ECEACB-0462-4D94-AC83-423A6793775E}"},
      {&kIidSettings, "{E562E4F0-D7FA-43AC-8D71-C05150499F00}"},
      {&kIidSettings4, "{CB56846C-4168-4D53-B04F-03B6D6796FF2}"},
      {&kIidSettings3, "{FDB5AB74-AF33-4854-84F0-0A631DEB5EBA}"},
      {&kIidSettings6, "{11CB3ACD-9BC8-43B8-83BF-F40753714F87}"},
      {&kIidSettings8, "{9E6B0E8F-86AD-4E81-8147-A9B5EDB68650}"},
      {&kIidSettings9, "{0528A73B-E92D-49F4-927A-E547DDDAA37D}"},
      {&kIidEnvironmentOptions, "{2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5}"},
      {&kIidEnvironmentCompletedHandler, "{4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}"},
      {&kIidControllerCompletedHandler, "{6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}"},
      {&kIidAddScriptCompletedHandler, "{B99369F3-9B11-47B5-BC6F-8E7895FCEA17}"},
      {&kIidWebMessageReceivedHandler, "{57213F19-00E6-49FA-8E07-898EA01ECBD2}"},
      {&kIidNewWindowRequestedHandler, "{D4C185FE-C81C-4989-97AF-2D3FA7AB5651}"},
      {&kIidProcessFailedHandler, "{79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1}"},
      {&kIidPermissionRequestedHandler, "{15E1C6A3-C72A-4DF3-91D7-D097FBEC6BFD}"},
      {&kIidDocumentTitleChangedHandler, "{F5F2B923-953E-4042-9F95-F3A118E1AFD4}"},
      {&kIidNavigationStartingHandler, "{9ADBE429-F36D-432B-9DDC-F8881FBD76E3}"},
      {&kIidNavigationStartingEventArgs, "{5B495469-E119-438A-9B18-7604F25F2E49}"},
      {&kIidNavigationCompletedHandler, "{D33A35BF-1C49-4F98-93AB-006E0533FE1C}"},
      {&kIidNavigationCompletedEventArgs, "{30D68B7D-20D9-4752-A9CA-EC8448FBB5C1}"},
      {&kIidNavigationCompletedEventArgs2, "{FDF8B738-EE1E-4DB2-A329-8D7D7B74D792}"},
      {&kIidContentLoadingHandler, "{364471E7-F2BE-4910-BDBA-D72077D51C4B}"},
      {&kIidWebResourceRequestedHandler, "{AB00B74C-15F1-4646-80E8-E76341D25D71}"},
      {&kIidWindowFeatures, "{5EAF559F-B46E-4397-8860-E422F287FF1E}"},
      {&kIidNewWindowRequestedEventArgs2, "{BBC7BAED-74C6-4C92-B63A-7F5AEAE03DE3}"},
      {&kIidNewWindowRequestedEventArgs3, "{842BED3C-6AD6-4DD9-B938-28C96667AD66}"},
      {&kIidFrameInfo, "{DA86B8A1-BDF3-4F11-9955-528CEFA59727}"},
      {&kIidWindowCloseRequestedHandler, "{5C19E9E0-092F-486B-AFFA-CA8231913039}"},
      {&kIidWebView19, "{6921F954-79B0-437F-A997-C85811897C68}"},
      {&kIidWebView18, "{7A626017-28BE-49B2-B865-3BA2B3522D90}"},
      {&kIidLaunchingExternalUriSchemeEventArgs, "{07D1A6C3-7175-4BA1-9306-E593CA07E46C}"},
      {&kIidLaunchingExternalUriSchemeHandler, "{74F712E0-8165-43A9-A13F-0CCE597E75DF}"},
      {&kIidScriptDialogOpeningHandler, "{EF381BF9-AFA8-4E37-91C4-8AC48524BDFB}"},
      {&kIidScriptDialogOpeningEventArgs, "{7390BB70-ABE0-4843-9529-F143B31B03D6}"},
      {&kIidWebView24, "{39A7AD55-4287-5CC1-88A1-C6F458593824}"},
      {&kIidNotificationReceivedEventArgs, "{1512DD5B-5514-4F85-886E-21C3A4C9CFE6}"},
      {&kIidNotification, "{B7434D98-6BC8-419D-9DA5-FB5A96D4DACD}"},
      {&kIidNotificationReceivedHandler, "{89C5D598-8788-423B-BE97-E6E01C0F9EE3}"},
      {&kIidNotificationCloseRequestedHandler, "{47C32D23-1E94-4733-85F1-D9BF4ACD0974}"},
  };
  // guid_text returns a std::string, so the comparison is by content, not by pointer. A failure
  // prints both GUIDs but not the constant's name; find the row by its expected text.
  for (const auto& [iid, text] : cases) EXPECT_EQ(guid_text(*iid), text);
}
