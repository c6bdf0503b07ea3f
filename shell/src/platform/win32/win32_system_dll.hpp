// Functions of system DLLs that are looked up at run time: those newer than the oldest Windows the
// program runs on (10, version 1607), and those of DLLs that are not among the system's known DLLs
// (a copy planted beside the program would load first if they were imported). Each is loaded from
// the system folder only.
#pragma once

#include <windows.h>

namespace shell::platform::win32 {

// `name` from the system folder's `dll`, or null when the DLL or the function is not there.
template <typename Function>
Function system_function(const wchar_t* dll, const char* name) {
  HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// What start-up did before anything else (win32.process_start.cpp): DLLs are looked for in the
// system folder only, and the process is aware of each monitor's DPI. Both are read back by the
// tests through the process's own state.
struct ProcessStart {
  bool dll_search_set = false;  // SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) succeeded
  enum class Dpi { per_monitor_v2, per_monitor, none } dpi = Dpi::none;
};
const ProcessStart& process_start();

}  // namespace shell::platform::win32
