/*
 * Turns one run into its headline figures: a single pass over the minutes finds the maximum and
 * the first minute at the limit, then derive_rate_figures adds those that need only the rates.
 */
#include "model/figures.h"

#include <cmath>
#include <cstddef>

namespace orvasta {

void derive_rate_figures(const ScenarioInputs& inputs, double ach_adjusted,
                         double co2_generation_rate, Figures& figures) {
  if (ach_adjusted > 0 && ach_adjusted < 120) {
    figures.co2_steady = inputs.co2_external + co2_generation_rate / ach_adjusted;
  }
  if (inputs.occupants != 0) {
    // 220 m³ at 0.3 changes per hour for 30 people gives 0.61 L/s each.
    figures.outdoor_air_per_person =
        inputs.volume * ach_adjusted * 1000 / 3600 / static_cast<double>(inputs.occupants);
  }
}

Figures derive_figures(const ScenarioInputs& inputs, const SimulationResult& result,
                       double limit_ppm) {
  Figures figures;
  figures.co2_final = result.co2_final;

  const double* const co2 = result.co2.data();
  const std::size_t count = result.co2.size();
  // Needs at least one point.
  double highest = co2[0];
  bool any_nan = false;
  std::size_t first_at_limit = count;
  for (std::size_t i = 0; i < count; ++i) {
    const double value = co2[i];
    // Only NaN differs from itself; the comparison below would pass over a later one.
    any_nan |= value != value;
    if (value > highest) highest = value;
    if (first_at_limit == count && value >= limit_ppm) first_at_limit = i;
  }
  figures.co2_max = any_nan ? std::nan("") : highest;
  if (first_at_limit < count) figures.minutes_to_limit = static_cast<std::int64_t>(first_at_limit);

  derive_rate_figures(inputs, result.ach_adjusted, result.co2_generation_rate, figures);
  return figures;
}

}  // namespace orvasta
