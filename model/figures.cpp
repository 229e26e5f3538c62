#include "model/figures.h"

#include <cmath>
#include <cstddef>

namespace orvasta {

Figures derive_figures(const ScenarioInputs& inputs, const SimulationResult& result,
                       double limit_ppm) {
  Figures figures;
  figures.co2_final = result.co2_final;

  const double* const co2 = result.co2.data();
  const std::size_t count = result.co2.size();
  double highest = co2[0];
  bool any_nan = false;
  std::size_t first_at_limit = count;
  for (std::size_t i = 0; i < count; ++i) {
    const double value = co2[i];
    any_nan |= value != value;
    if (value > highest) highest = value;
    if (first_at_limit == count && value >= limit_ppm) first_at_limit = i;
  }
  figures.co2_max = any_nan ? std::nan("") : highest;
  if (first_at_limit < count) figures.minutes_to_limit = static_cast<std::int64_t>(first_at_limit);

  const double ach = result.ach_adjusted;
  if (ach > 0 && ach < 120) {
    figures.co2_steady = inputs.co2_external + result.co2_generation_rate / ach;
  }
  if (inputs.occupants != 0) {
    figures.outdoor_air_per_person =
        inputs.volume * ach * 1000 / 3600 / static_cast<double>(inputs.occupants);
  }
  return figures;
}

}  // namespace orvasta
