#pragma once
// The kernels behind model/lanes.h, one per instruction set, each built in a file of its own
// with that set's flags. Only plain data crosses between them and the rest of the model, so no
// inline function of a library is ever compiled for one set and picked by the linker for code
// that runs on a machine without it.

#include <cstddef>
#include <cstdint>

namespace orvasta::lanes {

// One scenario as the minute loop sees it: the run's rates and its start.
struct LaneJob {
  double ach_adjusted;
  double co2_external;
  double generation_per_minute;
  double co2_initial;
  double limit_ppm;      // minutes_to_limit counts to the first minute at or above it
  std::int64_t minutes;  // at least 1
};

// What the minutes gave: the last minute, the highest (as the figure pass keeps it: a later
// minute replaces it only when it is greater) and the first minute at or above the limit.
struct LaneOutcome {
  double co2_final;
  double co2_max;
  std::int64_t minutes_to_limit;  // -1: never
};

// Runs jobs[0, count) and writes out[i] for each; the same steps, rounded one by one in the
// same order as run_model, whatever the kernel.
using LaneKernelFunction = void (*)(const LaneJob* jobs, std::size_t count, LaneOutcome* out);

void run_reference(const LaneJob* jobs, std::size_t count, LaneOutcome* out);
#if ORVASTA_LANES_X86
void run_sse2(const LaneJob* jobs, std::size_t count, LaneOutcome* out);
void run_avx2(const LaneJob* jobs, std::size_t count, LaneOutcome* out);
void run_avx512(const LaneJob* jobs, std::size_t count, LaneOutcome* out);
#endif

}  // namespace orvasta::lanes
