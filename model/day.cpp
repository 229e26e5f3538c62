#include "model/day.h"

#include <algorithm>

#include "model/scenario.h"

namespace orvasta {
namespace {

constexpr std::int64_t minute_ms = 60'000;

// A stretch's steps from `concentration`, each value written to `out` and added to the batch:
// apart from the day's loop, so that the concentration and the batch's sums stay in registers
// (in the day's loop the concentration was kept on the stack, lengthening every step's
// dependency chain). The batch's work is off that chain and hides under it.
struct StretchSteps {
  double last = 0;
  SpanBatch batch;
};

StretchSteps step_stretch(double concentration, const RunRates& rates, double co2_external,
                          double limit_ppm, double* out, std::int64_t minutes) {
  StretchSteps steps{.batch = {.limit_ppm = limit_ppm}};
  const double generation_per_minute = rates.generation_per_minute;
  const double ach_adjusted = rates.ach_adjusted;
  for (std::int64_t m = 0; m < minutes; ++m) {
    concentration = step_minute(concentration, generation_per_minute, ach_adjusted, co2_external);
    out[m] = concentration;
    steps.batch.add(concentration);
  }
  steps.last = concentration;
  return steps;
}

}  // namespace

DayRun run_day(std::span<const DayStretch> stretches, double co2_initial_ppm) {
  DayRun day;
  std::size_t steps = 0;
  for (const DayStretch& stretch : stretches) {
    if (stretch.inputs.minutes > 0) steps += static_cast<std::size_t>(stretch.inputs.minutes);
  }
  // Sized without being filled: every element is written below.
  day.co2.resize(steps + 1);
  day.stretches.reserve(stretches.size());
  double* const co2 = day.co2.data();
  double concentration = co2_initial_ppm;
  co2[0] = concentration;

  ReferenceTally tally(stretches.empty() ? 0 : stretches.front().inputs.co2_external, 0);
  SpanBatch start;
  start.add(concentration);
  tally.add_spans(start, 0, 0, 0, false);
  std::size_t row = 0;
  for (const DayStretch& stretch : stretches) {
    const RunRates rates = run_rates(stretch.inputs);
    const double external = stretch.inputs.co2_external;
    const std::int64_t minutes = stretch.inputs.minutes > 0 ? stretch.inputs.minutes : 0;
    const StretchSteps steps =
        step_stretch(concentration, rates, external, stretch.limit_ppm, co2 + row + 1, minutes);
    tally.add_spans(steps.batch, static_cast<std::int64_t>(row + 1) * minute_ms, minute_ms,
                    external, stretch.inputs.occupants > 0);
    day.stretches.push_back(
        {.ach_adjusted = rates.ach_adjusted,
         .co2_start_ppm = concentration,
         .co2_end_ppm = steps.last,
         .co2_max_ppm =
             std::max(concentration, steps.batch.count > 0 ? steps.batch.peak_ppm : concentration),
         .minutes_above = steps.batch.above});
    concentration = steps.last;
    row += static_cast<std::size_t>(minutes);
  }
  day.figures = *tally.figures();
  if (day.figures.flagged_mean_above_outdoor_ppm) {
    day.rebreathed_percent =
        *day.figures.flagged_mean_above_outdoor_ppm / exhaled_air_co2_ppm * 100;
  }
  return day;
}

}  // namespace orvasta
