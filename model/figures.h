#pragma once
// The figures derived from one run that comparable tools put first.

#include <cstdint>
#include <optional>

#include "model/inputs.h"
#include "model/scenario.h"

namespace orvasta {

struct Figures {
  double co2_final = 0;  // ppm
  double co2_max = 0;    // ppm, over every minute; NaN when any minute is
  // The level the run tends to, co2_external + co2_generation_rate / ach_adjusted, in ppm;
  // only for 0 < ach_adjusted < 120: above 120 the one-minute step diverges.
  std::optional<double> co2_steady;
  // The first minute at or above the limit.
  std::optional<std::int64_t> minutes_to_limit;
  // volume × ach_adjusted × 1000 / 3600 / occupants, in litres per second per person; none
  // without occupants.
  std::optional<double> outdoor_air_per_person;
};

// The two figures that come from the rates alone, not from the minutes: the steady state and
// the outdoor air per person, set into `figures` (left none when they do not apply).
void derive_rate_figures(const ScenarioInputs& inputs, double ach_adjusted,
                         double co2_generation_rate, Figures& figures);

// Rounded step by step like the run itself, so the same run gives the same bits everywhere.
[[nodiscard]] Figures derive_figures(const ScenarioInputs& inputs, const SimulationResult& result,
                                     double limit_ppm);

}  // namespace orvasta
