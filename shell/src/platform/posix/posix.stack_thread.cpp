/*
 * Runs a function on a new thread with the stack size asked for, and blocks the caller until it
 * has finished. The start data stays on the caller's stack, which the join keeps alive while the
 * thread reads it.
 */
#include <pthread.h>

#include <cstring>
#include <string>

#include "shell/stack_thread.hpp"

namespace shell {
namespace {

struct ThreadStart {
  const std::function<void()>* body;
  std::string name;
};

void* thread_main(void* arg) {
  auto* start = static_cast<ThreadStart*>(arg);
  // Linux keeps at most 15 bytes of a thread name.
  pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
  (*start->body)();
  return nullptr;
}

}  // namespace

Result<> run_on_stack_thread(const std::string& name, std::size_t stack_bytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) return fail(std::strerror(rc));
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  ThreadStart start{&body, name};
  pthread_t thread;
  // A refused stack size skips the creation, and the attributes are still destroyed before either
  // error is reported.
  if (rc == 0) rc = pthread_create(&thread, &attr, &thread_main, &start);
  pthread_attr_destroy(&attr);
  if (rc != 0) return fail(std::string(std::strerror(rc)) + " (os error " + std::to_string(rc) + ")");
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace shell
