#pragma once
// A CO₂ record held against the reference of ABNT NBR 17037:2023: at most 700 ppm above the
// outdoor level. The record goes through a tally one reading at a time, so that a logger's year
// or a simulated school day is judged without a copy of it.
//
// Each reading stands for the time until the next one; a step longer than the longest a record
// allows (three of its usual steps) is a gap, which stands for nothing and breaks a stretch.

#include <cstdint>
#include <optional>

namespace orvasta {

inline constexpr double reference_above_outdoor_ppm = 700;

// Times in milliseconds: `instant` places and spaces the readings, `clock` is what the record
// shows (the same but for a clock's offset).
struct ReferenceReading {
  std::int64_t instant_ms = 0;
  std::int64_t clock_ms = 0;
  double co2_ppm = 0;
};

struct ReferenceFigures {
  double outdoor_ppm = 0;
  double reference_ppm = 0;  // outdoor + 700
  // The highest reading and the clock time of its first occurrence.
  double peak_ppm = 0;
  std::int64_t peak_clock_ms = 0;
  double counted_minutes = 0;  // the time the readings stand for
  double minutes_above = 0;    // of it, the time above the reference
  double fraction_above = 0;   // minutes_above / counted_minutes; 0 when nothing is counted
  // The longest run of readings above the reference, by the time it stands for: from the clock
  // time of its first reading to the end of its last one's time.
  double longest_above_minutes = 0;
  std::optional<std::int64_t> longest_from_clock_ms;
  std::optional<std::int64_t> longest_to_clock_ms;
  // The time-weighted mean; with no time counted (one reading), that reading.
  double mean_ppm = 0;
  std::int64_t readings = 0;
};

class ReferenceTally {
 public:
  // `step_ms`: the record's usual step between readings (its median), which sets the gap.
  ReferenceTally(double outdoor_ppm, std::int64_t step_ms);

  // Readings in order of instant.
  void add(const ReferenceReading& reading);
  // The figures of the readings added so far (none: no reading yet).
  std::optional<ReferenceFigures> figures() const;

 private:
  void close_stretch();

  ReferenceFigures f_;
  std::int64_t longest_gap_ms_;
  std::optional<ReferenceReading> last_;
  double weighted_sum_ = 0;  // ppm × minutes
  double plain_sum_ = 0;     // ppm, for a record whose readings stand for no time at all
  // The stretch above the reference that the last reading belongs to, if it does.
  bool in_stretch_ = false;
  std::int64_t stretch_from_clock_ = 0;
  std::int64_t stretch_to_clock_ = 0;
  double stretch_minutes_ = 0;
};

}  // namespace orvasta
