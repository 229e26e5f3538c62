/*
 * Passes numbered slots through three counters: tail_ grows when the caller hands one out, taken_
 * when a thread claims it, head_ when the caller takes it back. The caller fills next_slot(),
 * calls submit(), and later pairs oldest_done() with release(). Workers and the waiting caller
 * claim through the same taken_ under the mutex, so no slot is worked on twice, while work_ runs
 * with the mutex free.
 */
#include "cli/ordered_pipeline.h"

#include <utility>

#include "cli/worker_pool.h"

namespace orvasta::cli {

OrderedPipeline::OrderedPipeline(unsigned threads, std::size_t slots,
                                 std::function<void(std::size_t)> work)
    : work_(std::move(work)),
      slots_(slots < 1 ? 1 : slots),
      done_(slots_, 0),
      most_workers_(threads > 1 ? threads - 1 : 0) {
  workers_.reserve(most_workers_);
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
  bool none_free = false;
  {
    std::lock_guard lock(mutex_);
    ++tail_;
    // A worker already notified but not yet awake still counts as idle.
    none_free = idle_ == 0;
  }
  queued_.notify_one();
  if (none_free && workers_.size() < most_workers_) {
    std::vector<platform::Thread> started = start_workers(2, [this] { work_loop(); });
    if (started.empty()) {
      most_workers_ = static_cast<unsigned>(workers_.size());  // the system will start no more
    } else {
      workers_.push_back(std::move(started.front()));
    }
  }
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
    // Here every queued slot has been taken, so a worker holds the awaited one and will signal
    // finished_.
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
    ++idle_;
    queued_.wait(lock, [this] { return stopping_ || taken_ < tail_; });
    --idle_;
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
