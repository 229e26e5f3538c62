#pragma once
// Threads with a stack of a chosen size, which std::thread cannot give, and a bound on the C
// library's heaps kept per thread: a program of many threads under a limit on its address space
// would otherwise spend most of it on 8 MiB stacks and 64 MiB heaps it never fills.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace orvasta::platform {

class Thread {
 public:
  // Runs `work` on a new thread with a stack of at least `stack_bytes`; nothing when the system
  // gives no thread (out of memory or over its limit). An exception `work` lets out ends it
  // silently: none may cross the system's frames.
  static std::optional<Thread> start(std::function<void()> work, std::size_t stack_bytes);
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) = delete;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread();  // joins

  void join();

 private:
  explicit Thread(std::uintptr_t handle) : handle_(handle), joinable_(true) {}
  std::uintptr_t handle_ = 0;  // a pthread_t, or a HANDLE
  bool joinable_ = false;
};

// Lets the C library keep at most `count` heaps for all threads together, where it keeps one
// per thread (glibc's arenas); nothing elsewhere. Called before any thread is started.
void bound_thread_heaps(int count);

}  // namespace orvasta::platform
