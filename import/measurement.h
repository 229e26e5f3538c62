#pragma once
// A room's ventilation fitted to a logger's record, as both front ends ask for it: the window
// (the one given, or the one the method finds), the outdoor level (given, or fitted with λ),
// the fit, its report, and the record held against the reference of ABNT NBR 17037:2023.
// Every refusal is a value; each front end words it with the names of its own controls.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "import/fit_report.h"
#include "import/logger.h"
#include "import/logger_file.h"
#include "model/fit.h"
#include "model/reference.h"

namespace orvasta::import {

// The form's CO₂ rate, which a fit takes when it is given none.
double default_co2_rate();

// What a fit is asked, as the command line's options or the tab's controls give it.
struct MeasurementRequest {
  FitMethod method = FitMethod::decay;
  std::optional<double> occupants;
  std::optional<double> volume;          // m³
  double co2_rate = default_co2_rate();  // L/h per person
  bool fit_generation = false;
  std::optional<double> co2_external;  // ppm; none: fitted with λ
  // The window's bounds as typed: a time of day (HH:MM[:SS]) or AAAA-MM-DD HH:MM:SS.
  std::optional<std::string> from;
  std::optional<std::string> to;
};

// What a request lacks or holds wrong, before any reading is looked at.
enum class RequestProblem {
  generation_outside_balance,  // a fitted generation with another method than the balance
  balance_needs_room,          // the balance without the occupants and the volume, or G fitted
  steady_needs_occupants,
  generation_needs_outdoor,  // a fitted generation with the outdoor level fitted too
  bad_from,                  // the start of the window reads as no time
  bad_to,
};
std::optional<RequestProblem> check_request(const MeasurementRequest& request);
// Whether a text reads as a bound of the window.
bool bound_reads(std::string_view text);
// A bound of the window on the record's clock: an ISO time as it stands; a time of day, the
// first time at or after `after` (strictly after it, for the end) that shows it. None when the
// text reads as neither.
std::optional<LoggerTime> resolve_bound(std::string_view text, LoggerTime after, bool strictly);

// Why a record gives no fit.
struct MeasurementRefusal {
  enum class Kind {
    too_few_readings,  // fewer than 3 readings in the whole record
    outside_record,    // the window given reaches outside the record
    window_too_few,    // the window given holds fewer than 3 readings
    no_decay_stretch,  // no fall the decay's window could be found in
    fit_failed,        // `failure`
  };
  Kind kind = Kind::fit_failed;
  FitFailure failure = FitFailure::no_fit;
  // The window as asked (outside_record: the bounds as typed, or the record's ends) and the
  // record's first and last times; window_too_few: the instants the bounds stand for.
  std::string from_text{};
  std::string to_text{};
  LoggerTime record_first = 0;
  LoggerTime record_last = 0;
  // fit_failed: the window's first reading, which a flat window names.
  double first_co2 = 0;
};

// The names a front end gives the things a refusal points the user to.
struct RefusalWords {
  // Where the window is given: "; indique a janela com --de e --ate".
  std::string_view window_hint;
  // What a method lacks without them: "--ocupantes e --volume".
  std::string_view occupants_and_volume;
};

// The whole "Erro: ..." sentence.
std::string refusal_text(const MeasurementRefusal& refusal, const RefusalWords& words);

struct Measurement {
  const LoggerFile* file = nullptr;
  MeasurementRequest request;
  std::size_t first = 0;  // the window: the readings [first, last] of the record
  std::size_t last = 0;
  bool automatic_window = false;
  VentilationFit fit;
  std::vector<std::string> warnings;  // without "Aviso: "
  // The record, or the part of it the window given takes, against outdoor + 700 ppm, the
  // outdoor level the fit's.
  std::optional<ReferenceFigures> reference;
  bool reference_spans_days = false;

  std::span<const LoggerPoint> window() const;
  // The report's view; it refers to this measurement and to the file.
  FitReport report() const;
};

// The fit of `file`'s record as asked; `file` must outlive the result. The request must pass
// check_request.
std::variant<Measurement, MeasurementRefusal> measure(const LoggerFile& file,
                                                      const MeasurementRequest& request);

// The report's lines (report_text), then the reference's (reference_lines).
std::string measurement_text(const Measurement& measurement);
// report_json's object with the reference's members.
std::string measurement_json(const Measurement& measurement);

}  // namespace orvasta::import
