// The first things the process does, before any static object of the program is made and before
// main: DLLs (the program's own imports resolved later, and every DLL loaded by name) are looked
// for in the system folder only, so no copy beside the program or in the working folder is loaded
// in place of a system DLL; and the process becomes aware of each monitor's DPI (per-monitor v2
// where the system has it, 1703 and later; per-monitor, the 8.1 form, before), looked up at run
// time since the program also runs on 1607. A failure of either is logged by the backend's start
// (the log is not open yet here).
#include <windows.h>
// After windows.h:
#include <shellscalingapi.h>

#include "platform/win32/win32_system_dll.hpp"

namespace shell::platform::win32 {
namespace {

ProcessStart g_start;

ProcessStart::Dpi become_dpi_aware() {
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  if (auto set_context = system_function<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
    if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return ProcessStart::Dpi::per_monitor_v2;
    // Already set (by a manifest or a host): that setting stands.
    if (GetLastError() == ERROR_ACCESS_DENIED) return ProcessStart::Dpi::per_monitor_v2;
  }
  using SetAwareness = HRESULT(WINAPI*)(PROCESS_DPI_AWARENESS);
  if (auto set_awareness = system_function<SetAwareness>(L"shcore.dll", "SetProcessDpiAwareness")) {
    const HRESULT hr = set_awareness(PROCESS_PER_MONITOR_DPI_AWARE);
    if (SUCCEEDED(hr) || hr == E_ACCESSDENIED) return ProcessStart::Dpi::per_monitor;
  }
  return ProcessStart::Dpi::none;
}

__attribute__((constructor(101))) void start_process() {
  // Windows 8 and later have it (so every Windows the program runs on); looked up all the same.
  using SetDirectories = BOOL(WINAPI*)(DWORD);
  auto set_directories = reinterpret_cast<SetDirectories>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  g_start.dll_search_set =
      set_directories != nullptr && set_directories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
  g_start.dpi = become_dpi_aware();
}

}  // namespace

const ProcessStart& process_start() {
  return g_start;
}

}  // namespace shell::platform::win32
