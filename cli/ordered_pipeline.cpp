#include "cli/ordered_pipeline.h"

#include <utility>

#include "cli/worker_pool.h"

namespace orvasta::cli {

OrderedPipeline::OrderedPipeline(unsigned threads, std::size_t slots,
                                 std::function<void(std::size_t)> work)
    : work_(std::move(work)), slots_(slots < 1 ? 1 : slots), done_(slots_, 0) {
  // Started last: a worker reads the members above at once.
  workers_ = start_workers(threads, [this] { work_loop(); });
}

OrderedPipeline::~OrderedPipeline() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (platform::Thread& worker : workers_) worker.join();
}

void OrderedPipeline::submit() {
  {
    std::lock_guard lock(mutex_);
    ++tail_;
  }
  queued_.notify_one();
}

std::size_t OrderedPipeline::oldest_done() {
  const std::size_t slot = head_ % slots_;
  std::unique_lock lock(mutex_);
  while (!done_[slot]) {
    if (taken_ < tail_) {
      // Rather than wait, the calling thread works on the next slot queued.
      const std::size_t mine = taken_++ % slots_;
      lock.unlock();
      work_(mine);
      lock.lock();
      done_[mine] = 1;
      continue;
    }
    finished_.wait(lock);
  }
  return slot;
}

void OrderedPipeline::release() {
  std::lock_guard lock(mutex_);
  done_[head_ % slots_] = 0;
  ++head_;
}

void OrderedPipeline::work_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || taken_ < tail_; });
    if (stopping_) return;
    const std::size_t mine = taken_++ % slots_;
    lock.unlock();
    work_(mine);
    lock.lock();
    done_[mine] = 1;
    // Only the calling thread waits for a slot to be done.
    finished_.notify_one();
  }
}

}  // namespace orvasta::cli
