; The per-user installer of Velmoran Chat: no administrator rights; the program under the user's
; local programs folder, a Start-menu shortcut, and an uninstaller in the user's list of programs.
; Built by CMake with makensis: -DEXE=<velmoran-chat.exe> -DICON=<.ico> -DLICENSE=<LICENSE> -DOUT=<installer.exe>,
; and -DSIGN=<script> when the build signs: the script signs the file it is given in place.
; An upgrade goes to the folder of the first install (its uninstall entry's InstallLocation); a
; running copy of the program is asked to be closed first (silent installs fail instead, with
; exit status 2, and change nothing).

Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"

!define NAME "Velmoran Chat"
!define ID "com.velmoran.chat"
!define VERSION "1.0.0"
!define PUBLISHER "Velmoran"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${ID}"
; The web view runtime's keys: its updater is a 32-bit program, so the machine-wide ones live in the
; registry's 32-bit view; a per-user install has them under HKCU. "Clients" carries the documented
; version value, "ClientState" the folder the program itself looks up.
!define RUNTIME_CLIENTS "Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define RUNTIME_STATE "Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"

; Authenticode: the uninstaller as makensis writes it (the signed copy is what WriteUninstaller puts
; on disk), and the installer once it is complete.
!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"' = 0
  !finalize '"${SIGN}" "%1"' = 0
!endif

Name "${NAME}"
OutFile "${OUT}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "FileDescription" "${NAME} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage custom un.KeepProfilePage un.KeepProfileLeave
UninstPage instfiles

Var RemoveProfile
Var RemoveProfileBox

Section "Install"
  SetShellVarContext current
  Call WaitUntilNotRunning
  SetOutPath "$INSTDIR"
  File "/oname=velmoran-chat.exe" "${EXE}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\velmoran-chat.exe" "" "$INSTDIR\velmoran-chat.exe" 0
  Call SetShortcutAppId
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velmoran-chat.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  ; The web view runtime: told once where to get it when it is missing; nothing is downloaded.
  Call RuntimeInstalled
  Pop $0
  ${If} $0 != 1
    MessageBox MB_OK|MB_ICONINFORMATION "${NAME} needs the Microsoft Edge WebView2 Runtime, which is not installed for this user. Download it from https://developer.microsoft.com/en-us/microsoft-edge/webview2/ and install it before starting ${NAME}." /SD IDOK
  ${EndIf}
SectionEnd

; Pushes 1 when the web view runtime is installed for this user: a version other than 0.0.0.0
; under Clients, or a folder under ClientState, machine-wide (32-bit view) or per user.
Function RuntimeInstalled
  Push $1
  Push $2
  StrCpy $2 0
  SetRegView 32
  ReadRegStr $1 HKLM "${RUNTIME_CLIENTS}" "pv"
  ${If} $1 != ""
  ${AndIf} $1 != "0.0.0.0"
    StrCpy $2 1
  ${EndIf}
  ReadRegStr $1 HKLM "${RUNTIME_STATE}" "EBWebView"
  ${If} $1 != ""
    StrCpy $2 1
  ${EndIf}
  SetRegView default
  ReadRegStr $1 HKCU "${RUNTIME_CLIENTS}" "pv"
  ${If} $1 != ""
  ${AndIf} $1 != "0.0.0.0"
    StrCpy $2 1
  ${EndIf}
  ReadRegStr $1 HKCU "${RUNTIME_STATE}" "EBWebView"
  ${If} $1 != ""
    StrCpy $2 1
  ${EndIf}
  StrCpy $1 $2
  Pop $2
  Exch $1
FunctionEnd

; A program that runs cannot be replaced or removed: its file does not open for writing. The user
; is asked to close it (Retry) or to stop (Cancel); a silent install or uninstall stops at once,
; with exit status 2, before anything changed (the uninstaller would otherwise remove the shortcut,
; the entry and, if asked, the profile the running program uses).
!macro WAIT_UNTIL_NOT_RUNNING UN WHAT
Function ${UN}WaitUntilNotRunning
  ${IfNot} ${FileExists} "$INSTDIR\velmoran-chat.exe"
    Return
  ${EndIf}
  ${Do}
    ClearErrors
    FileOpen $0 "$INSTDIR\velmoran-chat.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${NAME} is running. Close it, then choose Retry to go on with the ${WHAT}, or Cancel to stop." /SD IDCANCEL IDRETRY retry
    DetailPrint "${NAME} is running; nothing was changed."
    SetErrorLevel 2
    Quit
    retry:
  ${Loop}
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_NOT_RUNNING "" "installation"
!insertmacro WAIT_UNTIL_NOT_RUNNING "un." "removal"

; The shortcut carries the program's AppUserModelID (the process sets the same at start), so the
; taskbar groups the program's windows under it: the shell link's property store, through COM.
Function SetShortcutAppId
  ; CLSID_ShellLink, IID_IShellLinkW
  System::Call 'ole32::CoCreateInstance(g "{00021401-0000-0000-C000-000000000046}", p 0, i 1, g "{000214F9-0000-0000-C000-000000000046}", *p .r1) i .r0'
  ${If} $0 != 0
    Return
  ${EndIf}
  ; IPersistFile: Load the shortcut for reading and writing. Each step only when the one before
  ; succeeded: at worst the shortcut stays without the id.
  System::Call '$1->0(g "{0000010b-0000-0000-C000-000000000046}", *p .r2) i .r0'
  ${If} $0 != 0
    System::Call '$1->2()'
    Return
  ${EndIf}
  System::Call '$2->5(w "$SMPROGRAMS\${NAME}.lnk", i 2) i .r0'
  ; IPropertyStore: PKEY_AppUserModel_ID = {9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}, 5; a VT_LPWSTR value
  ; (the layout checked: vt 31 at offset 0, the text's address at offset 8).
  ${If} $0 == 0
    System::Call '$1->0(g "{886D8EEB-8CF2-4446-8D02-CDBA1DBDCF99}", *p .r3) i .r0'
  ${EndIf}
  ${If} $0 == 0
    System::Call '*(g "{9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}", i 5) p .r4'
    System::Call '*(&i2 31, &i2 0, &i2 0, &i2 0, w "${ID}", p 0) p .r5'
    System::Call '$3->6(p r4, p r5) i .r0'
    ${If} $0 == 0
      System::Call '$3->7() i .r0'
    ${EndIf}
    System::Call '$3->2()'
    System::Free $4
    System::Free $5
    ; Save to the file it was loaded from.
    ${If} $0 == 0
      System::Call '$2->6(p 0, i 1) i .r0'
    ${EndIf}
  ${EndIf}
  System::Call '$2->2()'
  System::Call '$1->2()'
FunctionEnd

Function un.KeepProfilePage
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "Your messages stay on the service. Your sign-in and settings on this computer are kept unless you remove them."
  Pop $0
  ${NSD_CreateCheckbox} 0 30u 100% 12u "Also remove my sign-in and settings (the profile folder)"
  Pop $RemoveProfileBox
  nsDialogs::Show
FunctionEnd

Function un.KeepProfileLeave
  ${NSD_GetState} $RemoveProfileBox $RemoveProfile
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.WaitUntilNotRunning
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$INSTDIR\velmoran-chat.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${If} $RemoveProfile == ${BST_CHECKED}
    RMDir /r "$LOCALAPPDATA\${ID}"
  ${EndIf}
SectionEnd
