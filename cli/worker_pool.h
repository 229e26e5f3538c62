#pragma once
// A fixed set of std::thread workers that run one indexed task at a time, spread over them.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvasta::cli {

class WorkerPool {
 public:
  // `threads` counts the calling thread, which works too: a pool of one starts no thread.
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

  // Calls task(i) once for every i in [0, count), handing out `grain` indices at a time, and
  // returns when all calls have returned. The first exception a call throws is rethrown here.
  void run(std::size_t count, std::size_t grain, const std::function<void(std::size_t)>& task);

 private:
  void work_loop();
  void take_turns();  // runs grains of the current job until none is left

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable job_ready_;
  std::condition_variable job_done_;
  // The current job; guarded by mutex_.
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t count_ = 0;
  std::size_t grain_ = 1;
  std::size_t next_ = 0;
  std::size_t finished_ = 0;  // indices whose call has returned
  std::size_t generation_ = 0;
  std::exception_ptr error_;
  bool stopping_ = false;
};

}  // namespace orvasta::cli
