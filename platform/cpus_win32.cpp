// The CPUs the process may use on Windows: its affinity mask, within its processor group.
#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>

#include "platform/cpus.h"

namespace orvasta::platform {

int usable_cpus() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask) &&
      process_mask != 0) {
    return std::popcount(static_cast<unsigned long long>(process_mask));
  }
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace orvasta::platform
