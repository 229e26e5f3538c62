#include "model/day.h"

#include "model/scenario.h"

namespace orvasta {
namespace {

constexpr std::int64_t minute_ms = 60'000;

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
  tally.add_span({.clock_ms = 0, .co2_ppm = concentration});
  std::size_t row = 0;
  for (const DayStretch& stretch : stretches) {
    const RunRates rates = run_rates(stretch.inputs);
    const double external = stretch.inputs.co2_external;
    const double limit = stretch.limit_ppm;
    const bool occupied = stretch.inputs.occupants > 0;
    StretchFigures figures{.ach_adjusted = rates.ach_adjusted,
                           .co2_start_ppm = concentration,
                           .co2_max_ppm = concentration};
    const std::int64_t minutes = stretch.inputs.minutes > 0 ? stretch.inputs.minutes : 0;
    for (std::int64_t m = 0; m < minutes; ++m) {
      concentration =
          step_minute(concentration, rates.generation_per_minute, rates.ach_adjusted, external);
      co2[++row] = concentration;
      if (concentration > figures.co2_max_ppm) figures.co2_max_ppm = concentration;
      if (concentration > limit) ++figures.minutes_above;
      tally.add_span({.clock_ms = static_cast<std::int64_t>(row) * minute_ms,
                      .co2_ppm = concentration,
                      .span_ms = minute_ms,
                      .limit_ppm = limit,
                      .outdoor_ppm = external,
                      .flagged = occupied});
    }
    figures.co2_end_ppm = concentration;
    day.stretches.push_back(figures);
  }
  day.figures = *tally.figures();
  if (day.figures.flagged_mean_above_outdoor_ppm) {
    day.rebreathed_percent =
        *day.figures.flagged_mean_above_outdoor_ppm / exhaled_air_co2_ppm * 100;
  }
  return day;
}

}  // namespace orvasta
