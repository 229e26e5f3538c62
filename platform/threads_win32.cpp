// Threads on Windows: CreateThread with a reserved stack of the size asked for.
#include <windows.h>

#include <memory>
#include <new>
#include <utility>

#include "platform/threads.h"

namespace orvasta::platform {
namespace {

DWORD WINAPI run_work(LPVOID argument) {
  // Owns the function from here on and frees it on return, whether or not it throws.
  const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(argument));
  try {
    (*work)();
  } catch (...) {
  }
  return 0;
}

}  // namespace

std::optional<Thread> Thread::start(std::function<void()> work, std::size_t stack_bytes) {
  auto* argument = new (std::nothrow) std::function<void()>(std::move(work));
  if (!argument) return std::nullopt;
  HANDLE thread = ::CreateThread(nullptr, stack_bytes, run_work, argument,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) {
    // The thread never existed, so run_work() will not free the argument.
    delete argument;
    return std::nullopt;
  }
  return Thread(reinterpret_cast<std::uintptr_t>(thread));
}

// One object alone may wait on the handle and close it, so the source gives up its flag.
Thread::Thread(Thread&& other) noexcept
    : handle_(other.handle_), joinable_(std::exchange(other.joinable_, false)) {}

Thread::~Thread() { join(); }

void Thread::join() {
  // Joining closes the handle, so the flag lets that happen once: a later call or the destructor
  // finds it false and leaves the handle alone.
  if (!std::exchange(joinable_, false)) return;
  const auto thread = reinterpret_cast<HANDLE>(handle_);
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
}

// The Windows heap is one for all threads.
void bound_thread_heaps(int) {}

}  // namespace orvasta::platform
