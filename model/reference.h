#pragma once
// A CO₂ record held against the reference of ABNT NBR 17037:2023: at most 700 ppm above the
// outdoor level. The record goes through a tally one reading at a time, so that a logger's year
// or a simulated school day is judged without a copy of it.
//
// Each reading stands for the time until the next one; a step longer than the longest a record
// allows (three of its usual steps) is a gap, which stands for nothing and breaks a stretch.
//
// A modelled series goes through it another way (add_span): each value stands for the span that
// ends with it and is held against a limit of its own, as a school day's stretches each have
// their outdoor level. A tally takes its readings one way or the other, never both.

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
  // The area above the limit: each reading's excess over it times the hours it stands for.
  double ppm_hours_above = 0;
  // The time of the flagged readings (add_span: an occupied room's), their time-weighted mean
  // and mean excess over their outdoor level; none with no flagged time.
  double flagged_minutes = 0;
  std::optional<double> flagged_mean_ppm;
  std::optional<double> flagged_mean_above_outdoor_ppm;
};

// A value at the end of the span it stands for, with the limit and the outdoor level of its
// time.
struct SpanReading {
  std::int64_t clock_ms = 0;  // the span's end
  double co2_ppm = 0;
  std::int64_t span_ms = 0;  // 0: it stands for no time (the start of a run), only for the peak
  double limit_ppm = 0;
  double outdoor_ppm = 0;
  bool flagged = false;
};

class ReferenceTally {
 public:
  // `step_ms`: the record's usual step between readings (its median), which sets the gap.
  ReferenceTally(double outdoor_ppm, std::int64_t step_ms);

  // Readings in order of instant.
  void add(const ReferenceReading& reading);
  // A value of a series in order of time, above the limit when strictly above its own
  // limit_ppm; the longest stretch above runs from the start of its first span to the end of
  // its last. The tally's gap and reference play no part.
  void add_span(const SpanReading& reading);
  // The figures of the readings added so far (none: no reading yet).
  std::optional<ReferenceFigures> figures() const;

 private:
  void close_stretch();

  ReferenceFigures f_;
  std::int64_t longest_gap_ms_;
  std::optional<ReferenceReading> last_;
  double weighted_sum_ = 0;        // ppm × minutes
  double plain_sum_ = 0;           // ppm, for a record whose readings stand for no time at all
  double flagged_sum_ = 0;         // ppm × minutes, of the flagged readings
  double flagged_excess_sum_ = 0;  // ppm above outdoor × minutes, of the flagged readings
  // The stretch above the reference that the last reading belongs to, if it does.
  bool in_stretch_ = false;
  std::int64_t stretch_from_clock_ = 0;
  std::int64_t stretch_to_clock_ = 0;
  double stretch_minutes_ = 0;
};

}  // namespace orvasta
