// The worker thread's stack: the size the thread really has, read from the system (the thread's
// attributes on Linux, its stack limits on Windows), not inferred from a use that a default-sized
// stack would survive as well.
#include <gtest/gtest.h>

#include <cstddef>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include "shell/stack_thread.hpp"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

std::size_t current_stack_size() {
#ifdef _WIN32
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return static_cast<std::size_t>(high - low);
#else
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  std::size_t size = 0;
  pthread_attr_getstacksize(&attributes, &size);
  pthread_attr_destroy(&attributes);
  return size;
#endif
}

TEST(StackThread, TheThreadHasTheStackItAskedFor) {
  for (const std::size_t asked : {8 * kMiB, 1 * kMiB, 16 * kMiB}) {
    std::size_t size = 0;
    auto ran = shell::run_on_stack_thread("stack-test", asked, [&] { size = current_stack_size(); });
    ASSERT_TRUE(ran) << ran.error().message;
    // The system may round up to its granularity, never down, and never to a default of its own.
    EXPECT_GE(size, asked) << asked;
    EXPECT_LT(size, asked + kMiB) << asked;
  }
}

}  // namespace
