#pragma once
// How many CPUs the process may run on, to size the work it splits over threads.

namespace orvasta::platform {

// The CPUs the process may use at this moment: those of its affinity mask (a `taskset`, a
// container's cpuset, a job object or a school's management tool may leave it fewer than the
// machine has), or the machine's count where the system tells nothing of a mask. Never 0.
int usable_cpus();

}  // namespace orvasta::platform
