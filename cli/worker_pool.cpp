#include "cli/worker_pool.h"

#include <algorithm>
#include <utility>

namespace orvasta::cli {

namespace {

// A worker's calls are shallow: the lanes, the model's loop, a row's texts. The system's
// default, 8 MiB on Linux, would cost 2 GiB of address space for 256 threads.
constexpr std::size_t worker_stack_bytes = std::size_t{512} << 10;

}  // namespace

std::vector<platform::Thread> start_workers(unsigned threads, const std::function<void()>& loop) {
  std::vector<platform::Thread> workers;
  const unsigned extra = threads > 1 ? threads - 1 : 0;
  workers.reserve(extra);
  for (unsigned i = 0; i < extra; ++i) {
    auto worker = platform::Thread::start(loop, worker_stack_bytes);
    if (!worker) break;
    workers.push_back(std::move(*worker));
  }
  return workers;
}

WorkerPool::WorkerPool(unsigned threads) {
  // In the body, not the initialiser list: a worker reads the other members at once.
  workers_ = start_workers(threads, [this] { work_loop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  job_ready_.notify_all();
  for (platform::Thread& worker : workers_) worker.join();
}

void WorkerPool::run(std::size_t count, std::size_t grain,
                     const std::function<void(std::size_t)>& task) {
  if (count == 0) return;
  {
    std::unique_lock lock(mutex_);
    // A worker that woke late for the previous job may still be looking at it.
    job_done_.wait(lock, [this] { return active_ == 0; });
    task_ = &task;
    count_ = count;
    grain_ = std::max<std::size_t>(grain, 1);
    next_.store(0, std::memory_order_relaxed);
    finished_.store(0, std::memory_order_relaxed);
    error_ = nullptr;
    ++generation_;
  }
  job_ready_.notify_all();
  take_turns();
  std::unique_lock lock(mutex_);
  job_done_.wait(
      lock, [this] { return finished_.load(std::memory_order_acquire) == count_ && active_ == 0; });
  task_ = nullptr;
  count_ = 0;
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void WorkerPool::work_loop() {
  std::size_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      job_ready_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      ++active_;
    }
    take_turns();
    {
      std::lock_guard lock(mutex_);
      --active_;
    }
    job_done_.notify_all();
  }
}

void WorkerPool::take_turns() {
  if (task_ == nullptr) return;
  for (;;) {
    const std::size_t first = next_.fetch_add(grain_, std::memory_order_relaxed);
    if (first >= count_) return;
    const std::size_t last = std::min(count_, first + grain_);
    try {
      for (std::size_t i = first; i < last; ++i) (*task_)(i);
    } catch (...) {
      std::lock_guard lock(mutex_);
      if (!error_) error_ = std::current_exception();
    }
    // The last grain wakes the caller; the lock keeps the wake-up from slipping in between
    // its test and its wait.
    if (finished_.fetch_add(last - first, std::memory_order_acq_rel) + (last - first) == count_) {
      { std::lock_guard lock(mutex_); }
      job_done_.notify_all();
    }
  }
}

}  // namespace orvasta::cli
