#pragma once
// A day of stretches (lessons, breaks, lunch, the empty room), run minute by minute: each
// minute is stepped with the rates of the stretch it falls in, by the single scenario's step,
// and the concentration carries over from one stretch to the next. The day's figures are the
// reference tally's over the minutes' values.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/inputs.h"
#include "model/reference.h"
#include "model/series.h"

namespace orvasta {

// The CO₂ of exhaled air the rebreathed fraction is counted against, in ppm (3.8 %).
inline constexpr double exhaled_air_co2_ppm = 38'000;

struct DayStretch {
  // Its scenario: `minutes` is the stretch's length (0 steps none); co2_initial plays no part,
  // the concentration coming from the stretch before (or the day's start).
  ScenarioInputs inputs;
  double limit_ppm = 0;  // a minute of it is above the limit strictly above this
};

struct StretchFigures {
  double ach_adjusted = 0;  // changes per hour
  double co2_start_ppm = 0;
  double co2_end_ppm = 0;
  double co2_max_ppm = 0;  // over its rows, the start's included
  std::int64_t minutes_above = 0;
};

struct DayRun {
  // Row 0 is the day's start, row j the value after j steps: one row more than the minutes.
  Series co2;
  std::vector<StretchFigures> stretches;
  // Clocks in milliseconds from the day's start: the peak over every row, and the longest
  // stretch above from the start of its first minute to the end of its last. Flagged: the
  // occupied minutes (occupants above zero).
  ReferenceFigures figures;
  // The mean share of each breath already breathed out by someone in the room, over the
  // occupied minutes, in percent; none when no minute is occupied.
  std::optional<double> rebreathed_percent;
};

// Runs the day from `co2_initial_ppm`. A minute's value is the one at its end.
[[nodiscard]] DayRun run_day(std::span<const DayStretch> stretches, double co2_initial_ppm);

}  // namespace orvasta
