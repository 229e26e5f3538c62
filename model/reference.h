#pragma once
// A CO₂ record held against the reference of ABNT NBR 17037:2023: at most 700 ppm above the
// outdoor level. The record goes through a tally one reading at a time, so that a logger's year
// or a simulated school day is judged without a copy of it.
//
// Each reading stands for the time until the next one; a step longer than the longest a record
// allows (three of its usual steps) is a gap, which stands for nothing and breaks a stretch.
//
// A modelled series goes through it another way (add_spans): each value stands for the span that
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
  // The time of the flagged readings (add_spans: an occupied room's), their time-weighted mean
  // and mean excess over their outdoor level; none with no flagged time.
  double flagged_minutes = 0;
  std::optional<double> flagged_mean_ppm;
  std::optional<double> flagged_mean_above_outdoor_ppm;
};

// Values one span apart, each at the end of the span it stands for, all against one limit:
// summed where they are made, so that a day's engine keeps the sums in registers through a
// stretch's steps and hands them to the tally whole (ReferenceTally::add_spans). A value is
// above the limit when strictly above it.
struct SpanBatch {
  double limit_ppm = 0;
  std::int64_t count = 0;
  double sum_ppm = 0;
  double peak_ppm = 0;
  std::int64_t peak_at = 0;  // the first of the highest, from 0
  std::int64_t above = 0;
  double excess_sum_ppm = 0;  // of the values above, their excess over the limit
  // The run above the limit from the first value, once a value not above ends it.
  std::int64_t leading_above = 0;
  bool ended_leading = false;
  std::int64_t run = 0;  // the run above the limit the last value ends
  // The longest run after the leading one that a value not above ended: its length and the
  // index of that value.
  std::int64_t longest = 0;
  std::int64_t longest_end = 0;

  void add(double value) {
    if (count == 0 || value > peak_ppm) {
      peak_ppm = value;
      peak_at = count;
    }
    sum_ppm += value;
    if (value > limit_ppm) {
      ++above;
      excess_sum_ppm += value - limit_ppm;
      ++run;
    } else {
      if (!ended_leading) {
        leading_above = run;
        ended_leading = true;
      } else if (run > longest) {
        longest = run;
        longest_end = count;
      }
      run = 0;
    }
    ++count;
  }
};

class ReferenceTally {
 public:
  // `step_ms`: the record's usual step between readings (its median), which sets the gap.
  ReferenceTally(double outdoor_ppm, std::int64_t step_ms);

  // Readings in order of instant.
  void add(const ReferenceReading& reading);
  // The values of a series in order of time, a batch at a time: the batch's first value at
  // `first_clock_ms`, the end of its span, each value standing for `span_ms` (0: for no time,
  // the peak alone: a run's start), against the batch's limit and `outdoor_ppm`; flagged or not.
  // The longest stretch above runs from the start of its first span to the end of its last. The
  // tally's gap and reference play no part.
  void add_spans(const SpanBatch& batch, std::int64_t first_clock_ms, std::int64_t span_ms,
                 double outdoor_ppm, bool flagged);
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
