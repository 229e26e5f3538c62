#pragma once
// A fixed set of worker threads that run one indexed task at a time, spread over them.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/threads.h"

namespace orvasta::cli {

// Starts threads - 1 threads running `loop` (the calling thread is the first worker), on
// stacks sized for a worker's shallow calls. A thread the system will not start is no error:
// the caller works with those it got, itself at least.
std::vector<platform::Thread> start_workers(unsigned threads, const std::function<void()>& loop);

class WorkerPool {
 public:
  // `threads` counts the calling thread, which works too: a pool of one starts no thread. A
  // thread the system will not start is no error: the pool works with those it got, the
  // calling thread at least.
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Calls task(i) once for every i in [0, count), handing out `grain` indices at a time, and
  // returns when all calls have returned. The first exception a call throws is rethrown here.
  void run(std::size_t count, std::size_t grain, const std::function<void(std::size_t)>& task);

 private:
  void work_loop();
  void take_turns();  // runs grains of the current job until none is left

  std::vector<platform::Thread> workers_;
  std::mutex mutex_;
  std::condition_variable job_ready_;
  std::condition_variable job_done_;
  // The current job. task_, count_ and grain_ change only under mutex_ while no worker is
  // active, so an active worker reads them without the lock; indices are handed out and
  // counted back through the two atomics, so no lock is taken per grain.
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t count_ = 0;
  std::size_t grain_ = 1;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> finished_{0};  // indices whose call has returned
  std::size_t generation_ = 0;            // guarded by mutex_, as are the three below
  unsigned active_ = 0;                   // workers inside take_turns()
  std::exception_ptr error_;
  bool stopping_ = false;
};

}  // namespace orvasta::cli
