/*
 * Turns a logger record and a request into a ventilation fit, or into a refusal that says why
 * there is none. check_request has to pass before measure runs, because the bounds are
 * dereferenced there without another test. measure picks the window, has it fitted and returns a
 * Measurement, which points at the caller's LoggerFile, so that file must outlive it. Warnings,
 * text and JSON are all built from Measurement::report(), while the reference figures are added
 * after it. Refusals reach the user through refusal_text.
 */
#include "import/measurement.h"

#include <algorithm>
#include <utility>

#include "import/reference_report.h"
#include "import/text.h"
#include "model/fields.h"
#include "model/number_text.h"

namespace orvasta::import {
namespace {

// The times the bounds give, on the file's clock; the record's first and last where one is
// not given.
std::pair<LoggerTime, LoggerTime> given_bounds(const MeasurementRequest& request,
                                               std::span<const LoggerPoint> points) {
  // Needs at least one point; measure has turned away records under three before any bound is
  // resolved.
  const LoggerTime origin = points.front().time();
  // check_request has read both.
  const LoggerTime from = request.from ? *resolve_bound(*request.from, origin, false) : origin;
  // The end is sought strictly after the start, so a time of day equal to the start's means the
  // next day: from 22:00 to 22:00 spans 24 hours.
  const LoggerTime to = request.to ? *resolve_bound(*request.to, from, true) : points.back().time();
  return {from, to};
}

// Whether the window given reaches outside the record (an end before its first reading or
// after its last, or the start after the end): the window the user meant is not in this file,
// and a part of it would be fitted as if it were the whole.
std::optional<MeasurementRefusal> outside_record(const MeasurementRequest& request,
                                                 std::span<const LoggerPoint> points) {
  const auto [from, to] = given_bounds(request, points);
  const LoggerTime first = points.front().time();
  const LoggerTime last = points.back().time();
  // On the file's clock, which a change of the clock sets back: the record spans from its
  // earliest time shown to its latest, which need not be its first and last readings'.
  const auto [earliest, latest] = std::minmax_element(
      points.begin(), points.end(),
      [](const LoggerPoint& a, const LoggerPoint& b) { return a.time() < b.time(); });
  // With readings shown at 01:50, 02:50 and 02:10, the last reads 02:10 but the latest is 02:50,
  // so a bound at 02:40 still counts as inside.
  if (earliest->time() <= from && from <= to && to <= latest->time()) return std::nullopt;
  return MeasurementRefusal{.kind = MeasurementRefusal::Kind::outside_record,
                            .from_text = request.from ? *request.from : format_logger_time(first),
                            .to_text = request.to ? *request.to : format_logger_time(last),
                            .record_first = first,
                            .record_last = last};
}

// The readings [first, last] the bounds given take; on the file's clock, which a change of the
// clock sets back, a time shown twice is its first.
std::pair<std::size_t, std::size_t> given_range(const MeasurementRequest& request,
                                                std::span<const LoggerPoint> points) {
  const auto [from, to] = given_bounds(request, points);
  // The scan stops at the first reading at or after the start. outside_record has already made
  // sure that one exists.
  std::size_t first = 0;
  while (first < points.size() && points[first].time() < from) ++first;
  // One past the last reading taken, so the range is empty when the next reading already lies
  // beyond the end. Without an end bound it runs to the last reading, whatever the clock does on
  // the way.
  std::size_t end = first;
  while (end < points.size() && (!request.to || points[end].time() <= to)) ++end;
  return {first, end};
}

// Both ends are inclusive, unlike the pair given_range returns.
struct Window {
  std::size_t first = 0;
  std::size_t last = 0;
  bool automatic = false;
};

// The decay's: the longest fall of the readings, found in them, never across a jump of the
// file's clock (`jumps`, the readings it jumps to).
std::optional<Window> decay_window(std::span<const Reading> readings,
                                   std::span<const std::size_t> jumps, double co2_external) {
  std::optional<Window> longest;
  // The jumps must be in ascending order, since each piece starts where the previous one ended.
  // With 100 readings and one jump at 40, the pieces are 0 to 39 and 40 to 99; the extra turn of
  // the loop takes the last.
  std::size_t start = 0;
  for (std::size_t k = 0; k <= jumps.size(); ++k) {
    const std::size_t end = k < jumps.size() ? jumps[k] : readings.size();
    if (const auto found =
            automatic_decay_window(readings.subspan(start, end - start), co2_external)) {
      // The indexes found count from the piece's start: 5 to 20 in a piece that starts at 40
      // become 45 to 60 in the record.
      const Window window{start + found->first, start + found->last, true};
      const auto hours = [&](const Window& w) {
        return readings[w.last].hours - readings[w.first].hours;
      };
      // Length is measured in hours, not in readings; on a tie the earlier window stays.
      if (!longest || hours(window) > hours(*longest)) longest = window;
    }
    start = end;
  }
  return longest;
}

// An outdoor level left out of the request is fitted along with the rest.
bool fits_co2_external(const MeasurementRequest& request) { return !request.co2_external; }

}  // namespace

// The table's default text must read as a number, as the result is dereferenced untested.
double default_co2_rate() { return *read_real(field_table[Field::co2_rate].default_text); }

bool bound_reads(std::string_view text) { return read_iso_time(text) || read_time_of_day(text); }

// A full date and time is returned as it stands, even when it lies before `after`; only a bare
// time of day is placed relative to it. After 22:10 on one day, 07:00 becomes the next day's
// 07:00.
std::optional<LoggerTime> resolve_bound(std::string_view text, LoggerTime after, bool strictly) {
  if (const auto absolute = read_iso_time(text)) return *absolute;
  const auto clock = read_time_of_day(text);
  if (!clock) return std::nullopt;
  LoggerTime day = after / milliseconds_per_day * milliseconds_per_day;
  // Integer division rounds toward zero, so a time before the epoch would land on the following
  // midnight. One hour before the epoch divides to day 0 and is moved back to day -1.
  if (after < 0 && after % milliseconds_per_day != 0) day -= milliseconds_per_day;
  LoggerTime at = day + *clock;
  if (at < after || (strictly && at == after)) at += milliseconds_per_day;
  return at;
}

// Returns the first problem met, the method's before the bounds'. The bounds are only tested for
// being readable; their order and their place in the record are judged in measure.
std::optional<RequestProblem> check_request(const MeasurementRequest& request) {
  switch (request.method) {
    case FitMethod::mass_balance:
      if (!request.fit_generation && (!request.occupants || !request.volume)) {
        return RequestProblem::balance_needs_room;
      }
      break;
    case FitMethod::steady_state:
      if (!request.occupants) return RequestProblem::steady_needs_occupants;
      // Steady state shares the decay's rule: generation can be fitted only in a mass balance.
      [[fallthrough]];
    case FitMethod::decay:
      if (request.fit_generation) return RequestProblem::generation_outside_balance;
      break;
  }
  // Generation and the outdoor level are not fitted together, so the latter must be given.
  if (request.fit_generation && fits_co2_external(request)) {
    return RequestProblem::generation_needs_outdoor;
  }
  if (request.from && !bound_reads(*request.from)) return RequestProblem::bad_from;
  if (request.to && !bound_reads(*request.to)) return RequestProblem::bad_to;
  return std::nullopt;
}

// Only fit_failed leaves the first switch, so `failure` and `first_co2` matter for that kind
// alone. The hint in `words` is joined straight before the full stop and must bring its own
// leading space or punctuation.
std::string refusal_text(const MeasurementRefusal& refusal, const RefusalWords& words) {
  switch (refusal.kind) {
    case MeasurementRefusal::Kind::too_few_readings:
      return "Erro: O arquivo tem menos de 3 leituras com horário e CO₂.";
    case MeasurementRefusal::Kind::outside_record:
      return "Erro: A janela de " + refusal.from_text + " a " + refusal.to_text +
             " está fora do registro (de " + format_logger_time(refusal.record_first) + " a " +
             format_logger_time(refusal.record_last) + ").";
    case MeasurementRefusal::Kind::window_too_few:
      return "Erro: A janela de " + refusal.from_text + " a " + refusal.to_text +
             " tem menos de 3 leituras.";
    case MeasurementRefusal::Kind::no_decay_stretch:
      return "Erro: Nenhum trecho de queda acima do CO₂ externo + 50 ppm" +
             std::string(words.window_hint) + ".";
    case MeasurementRefusal::Kind::fit_failed:
      break;
  }
  switch (refusal.failure) {
    case FitFailure::flat: {
      std::string level;
      append_double(level, refusal.first_co2);
      return "Erro: As leituras da janela não variam (" + level +
             " ppm do começo ao fim); não há curva a ajustar.";
    }
    case FitFailure::rising:
      return "Erro: A concentração sobe na janela; o decaimento precisa de uma queda.";
    case FitFailure::too_few_points:
      return "Erro: A janela tem menos de 3 leituras.";
    case FitFailure::needs_occupants:
    case FitFailure::needs_volume:
      return "Erro: O método precisa de " + std::string(words.occupants_and_volume) + ".";
    case FitFailure::no_excess:
      return "Erro: As leituras da janela não passam do CO₂ externo.";
    case FitFailure::no_fit:
      break;
  }
  return "Erro: O ajuste não achou uma curva que explique as leituras.";
}

// A view into the file's points, valid only while that file lives and its points stay unchanged.
std::span<const LoggerPoint> Measurement::window() const {
  return std::span<const LoggerPoint>(file->series.points).subspan(first, last - first + 1);
}

FitReport Measurement::report() const {
  return FitReport{.file = *file,
                   .window = window(),
                   .automatic_window = automatic_window,
                   .co2_external = fit.co2_external,
                   .co2_external_automatic = fits_co2_external(request),
                   .occupants = request.occupants,
                   .volume = request.volume,
                   .co2_rate = request.co2_rate,
                   .fit = fit,
                   .warnings = warnings};
}

std::variant<Measurement, MeasurementRefusal> measure(const LoggerFile& file,
                                                      const MeasurementRequest& request) {
  using Kind = MeasurementRefusal::Kind;
  const std::vector<LoggerPoint>& points = file.series.points;
  if (points.size() < 3) return MeasurementRefusal{.kind = Kind::too_few_readings};
  const bool given = request.from || request.to;
  if (given) {
    if (auto refusal = outside_record(request, points)) return *refusal;
  }
  std::vector<Reading> readings;
  readings.reserve(points.size());
  for (const LoggerPoint& p : points) {
    // One reading per point in the same order, so an index found in `readings` also serves for
    // `points`. Hours count from the record's first instant, not the window's, and the cast keeps
    // fractions: 1,800,000 ms gives 0.5.
    readings.push_back(
        {static_cast<double>(p.instant() - points.front().instant()) / 3'600'000, p.co2});
  }
  // Where it is fitted, the lowest hourly mean is where the fit starts (and what the decay's
  // window is found above).
  const double co2_external = request.co2_external.value_or(lowest_hourly_mean(readings));
  Window window;
  if (given) {
    const auto [first, end] = given_range(request, points);
    // `end` never falls below `first`, so this unsigned difference can't wrap.
    if (end - first < 3) {
      const auto [from, to] = given_bounds(request, points);
      return MeasurementRefusal{.kind = Kind::window_too_few,
                                .from_text = format_logger_time(from),
                                .to_text = format_logger_time(to)};
    }
    window = {first, end - 1, false};
  } else if (request.method == FitMethod::decay) {
    const auto found = decay_window(readings, file.series.clock_jumps, co2_external);
    if (!found) return MeasurementRefusal{.kind = Kind::no_decay_stretch};
    window = *found;
  } else {
    // Without bounds, the other methods take the whole record.
    window = {0, readings.size() - 1, false};
  }

  const std::size_t count = window.last - window.first + 1;
  const VentilationRequest fit_request{.method = request.method,
                                       .co2_external = co2_external,
                                       .co2_rate = request.co2_rate,
                                       .occupants = request.occupants,
                                       .volume = request.volume,
                                       .fit_generation = request.fit_generation,
                                       .fit_co2_external = fits_co2_external(request)};
  // The fit gets the window's readings and, beside them, the whole record's.
  auto fitted = fit_ventilation(std::span<const Reading>(readings).subspan(window.first, count),
                                readings, fit_request);
  if (const auto* failure = std::get_if<FitFailure>(&fitted)) {
    return MeasurementRefusal{
        .kind = Kind::fit_failed, .failure = *failure, .first_co2 = points[window.first].co2};
  }
  Measurement measurement;
  measurement.file = &file;
  measurement.request = request;
  measurement.first = window.first;
  measurement.last = window.last;
  measurement.automatic_window = window.automatic;
  measurement.fit = std::move(std::get<VentilationFit>(fitted));
  // Has to follow the assignments above, since report() reads the file, window, request and fit;
  // its own warnings are still empty at this point.
  measurement.warnings = warning_texts(measurement.report());
  // The record, or the span between both bounds when both are given.
  std::span<const LoggerPoint> judged = points;
  // With only one bound given, the whole record is judged, although the fit used just part of it.
  if (request.from && request.to) {
    const auto [first, end] = given_range(request, points);
    judged = judged.subspan(first, end - first);
  }
  // Uses the outdoor level from the fit, which may differ from the starting value above.
  measurement.reference =
      reference_figures(judged, measurement.fit.co2_external, file.series.typical_step);
  measurement.reference_spans_days = spans_days(judged);
  return measurement;
}

std::string measurement_text(const Measurement& measurement) {
  std::string text = report_text(measurement.report());
  if (measurement.reference) {
    for (const std::string& line :
         reference_lines(*measurement.reference, measurement.reference_spans_days)) {
      text += line;
      text += '\n';
    }
  }
  return text;
}

// The figures go inside the report's object: its closing brace and newline are cut off, the
// figures appended and the ending put back. No comma is added here, so append_reference_json has
// to supply any separator. A report that ends otherwise is returned without the figures.
std::string measurement_json(const Measurement& measurement) {
  std::string json = report_json(measurement.report());
  if (measurement.reference && json.size() >= 2 && json.ends_with("}\n")) {
    json.resize(json.size() - 2);
    append_reference_json(json, *measurement.reference);
    json += "}\n";
  }
  return json;
}

}  // namespace orvasta::import
