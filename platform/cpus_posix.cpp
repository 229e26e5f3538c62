// The CPUs the process may use on POSIX systems: Linux's affinity mask, elsewhere the machine's.
#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/cpus.h"

namespace orvasta::platform {
namespace {

int machine_cpus() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

}  // namespace

int usable_cpus() {
#if defined(__linux__)
  // The kernel refuses a set smaller than its own: machines of more than CPU_SETSIZE CPUs
  // need a larger one.
  for (int size = CPU_SETSIZE; size <= 64 * CPU_SETSIZE; size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (!set) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(size);
    CPU_ZERO_S(bytes, set);
    const bool read = ::sched_getaffinity(0, bytes, set) == 0;
    const int count = read ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (read) return std::max(1, count);
    if (errno != EINVAL) break;
  }
#endif
  return machine_cpus();
}

}  // namespace orvasta::platform
