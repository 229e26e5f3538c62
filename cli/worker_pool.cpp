#include "cli/worker_pool.h"

#include <algorithm>
#include <utility>

namespace orvasta::cli {

WorkerPool::WorkerPool(unsigned threads) {
  const unsigned extra = threads > 1 ? threads - 1 : 0;
  workers_.reserve(extra);
  for (unsigned i = 0; i < extra; ++i) workers_.emplace_back([this] { work_loop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  job_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::run(std::size_t count, std::size_t grain,
                     const std::function<void(std::size_t)>& task) {
  if (count == 0) return;
  {
    std::lock_guard lock(mutex_);
    task_ = &task;
    count_ = count;
    grain_ = std::max<std::size_t>(grain, 1);
    next_ = 0;
    finished_ = 0;
    error_ = nullptr;
    ++generation_;
  }
  job_ready_.notify_all();
  take_turns();
  std::unique_lock lock(mutex_);
  job_done_.wait(lock, [this] { return finished_ == count_; });
  task_ = nullptr;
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
    }
    take_turns();
  }
}

void WorkerPool::take_turns() {
  for (;;) {
    std::size_t first = 0;
    std::size_t last = 0;
    const std::function<void(std::size_t)>* task = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (task_ == nullptr || next_ >= count_) return;
      first = next_;
      last = std::min(count_, first + grain_);
      next_ = last;
      task = task_;
    }
    std::exception_ptr error;
    try {
      for (std::size_t i = first; i < last; ++i) (*task)(i);
    } catch (...) {
      error = std::current_exception();
    }
    bool all_done = false;
    {
      std::lock_guard lock(mutex_);
      if (error && !error_) error_ = error;
      finished_ += last - first;
      all_done = finished_ == count_;
    }
    if (all_done) job_done_.notify_all();
  }
}

}  // namespace orvasta::cli
