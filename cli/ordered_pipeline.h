#pragma once
// Work handed out in order and taken back in the same order: the calling thread fills slots one
// after another, worker threads work on them as they come, and the caller takes them back
// oldest first, so whatever the workers' pace, results leave in the order the work came in.
// At most `slots` are out at once, which bounds the memory they hold.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/threads.h"

namespace orvasta::cli {

class OrderedPipeline {
 public:
  // `threads` counts the calling thread, which works too while it waits: a pipeline of one
  // starts no thread. The others start as the work comes, one when a slot is handed out while
  // no thread is free for it, so the first slots are worked on while the later threads start,
  // and a short input starts few. `work(slot)` must not throw. A thread the system will not
  // start is no error: the calling thread alone can do all the work.
  OrderedPipeline(unsigned threads, std::size_t slots, std::function<void(std::size_t)> work);
  // Waits for the work in hand, not for the work queued: that is dropped.
  ~OrderedPipeline();
  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;

  std::size_t slots() const { return slots_; }
  bool empty() const { return head_ == tail_; }
  bool full() const { return tail_ - head_ == slots_; }
  // The slot to fill next, while not full(); then submit() hands it to the workers.
  std::size_t next_slot() const { return tail_ % slots_; }
  void submit();
  // The oldest slot handed out, done: waits for it (working on queued slots meanwhile). Then
  // release() takes it back, while not empty().
  std::size_t oldest_done();
  void release();

 private:
  void work_loop();

  std::function<void(std::size_t)> work_;
  std::size_t slots_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable finished_;
  // Counted from the start; a slot is its count modulo slots_. head_ and tail_ change on the
  // calling thread only, under mutex_; taken_ and done_ under mutex_.
  std::size_t head_ = 0;   // the oldest handed out
  std::size_t tail_ = 0;   // one past the newest handed out
  std::size_t taken_ = 0;  // handed out up to here have been taken by a thread
  std::vector<char> done_;
  bool stopping_ = false;
  unsigned idle_ = 0;  // workers waiting for a slot, under mutex_
  // Changed on the calling thread only.
  unsigned most_workers_ = 0;
  std::vector<platform::Thread> workers_;
};

}  // namespace orvasta::cli
