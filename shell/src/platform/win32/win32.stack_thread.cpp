#include <windows.h>

#include <string>

#include "shell/stack_thread.hpp"

namespace shell {
namespace {

struct ThreadStart {
  const std::function<void()>* body;
  std::wstring name;
};

DWORD WINAPI thread_main(LPVOID arg) {
  auto* start = static_cast<ThreadStart*>(arg);
  // The thread's name, where the system keeps thread names (Windows 10 1607 and later).
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
    auto set = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
    if (set != nullptr) set(GetCurrentThread(), start->name.c_str());
  }
  (*start->body)();
  return 0;
}

}  // namespace

Result<> run_on_stack_thread(const std::string& name, std::size_t stack_bytes,
                             const std::function<void()>& body) {
  ThreadStart start{&body, std::wstring(name.begin(), name.end())};
  // The size is the thread's stack reservation, not only its first commit.
  HANDLE thread =
      CreateThread(nullptr, stack_bytes, &thread_main, &start, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    DWORD code = GetLastError();
    return fail("CreateThread failed (os error " + std::to_string(code) + ")");
  }
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return {};
}

}  // namespace shell
