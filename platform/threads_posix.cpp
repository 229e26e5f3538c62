// Threads on POSIX systems: pthreads with a stack size of their own; glibc's arenas bounded.
#include <limits.h>
#include <pthread.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "platform/threads.h"

namespace orvasta::platform {
namespace {

extern "C" void* run_work(void* argument) {
  // Takes ownership first, so that the function is freed when this returns, after an exception
  // too.
  const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(argument));
  try {
    (*work)();
  } catch (...) {
  }
  return nullptr;
}

}  // namespace

std::optional<Thread> Thread::start(std::function<void()> work, std::size_t stack_bytes) {
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return std::nullopt;
  // Rounded up to whole pages, as some systems require.
  const std::size_t page = 4096;
  std::size_t size = std::max<std::size_t>(stack_bytes, PTHREAD_STACK_MIN);
  // With 100000 bytes, where the system's minimum is lower, this gives 25 pages, 102400 bytes.
  size = (size + page - 1) / page * page;
  ::pthread_attr_setstacksize(&attributes, size);
  auto* argument = new (std::nothrow) std::function<void()>(std::move(work));
  pthread_t thread{};
  const bool started =
      argument != nullptr && ::pthread_create(&thread, &attributes, run_work, argument) == 0;
  ::pthread_attr_destroy(&attributes);
  // No thread took the argument over, so it is still owned here; deleting a null one does nothing.
  if (!started) {
    delete argument;
    return std::nullopt;
  }
  return Thread(static_cast<std::uintptr_t>(thread));
}

// The source's flag is cleared, so that its destructor does not join the thread the new object now
// holds.
Thread::Thread(Thread&& other) noexcept
    : handle_(other.handle_), joinable_(std::exchange(other.joinable_, false)) {}

Thread::~Thread() { join(); }

void Thread::join() {
  // Cleared before the wait: a second call, such as the destructor's after join(), returns at
  // once, since a pthread may be joined once only.
  if (!std::exchange(joinable_, false)) return;
  ::pthread_join(static_cast<pthread_t>(handle_), nullptr);
}

void bound_thread_heaps(int count) {
#if defined(__GLIBC__)
  ::mallopt(M_ARENA_MAX, count);
#else
  (void)count;
#endif
}

}  // namespace orvasta::platform
