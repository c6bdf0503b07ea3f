// A DLL planted beside the program under the name of a system DLL (or any name) by the tests: when
// it is loaded it says so in the fake runtime's log (FAKE_WEBVIEW2_LOG), with the path it was
// loaded from. It exports nothing.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  const char* log = std::getenv("FAKE_WEBVIEW2_LOG");
  char path[MAX_PATH] = {};
  GetModuleFileNameA(module, path, MAX_PATH);
  if (log != nullptr) {
    if (FILE* file = std::fopen(log, "ab")) {
      std::fprintf(file, "planted %s loaded\n", path);
      std::fclose(file);
    }
  }
  return TRUE;
}
