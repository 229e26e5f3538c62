/*
 * Feeds a record's points into a tally and writes the resulting figures in two forms, Portuguese
 * lines of text and members of a JSON object. Both writers take finished figures and compute
 * nothing from the points. The text form needs to be told whether times carry their date, which
 * spans_days works out from the same points; the JSON form writes full times in every case.
 */
#include "import/reference_report.h"

#include <algorithm>
#include <cmath>

#include "import/csv.h"
#include "import/text.h"

namespace orvasta::import {
namespace {

// A level as the command line writes it: to a tenth of a ppm, without a needless ".0".
std::string ppm_text(double value) {
  std::string text;
  append_double(text, std::round(value * 10) / 10);
  return text;
}

std::string whole_text(double value) {
  std::string text;
  // Adding 0.0 turns a negative zero into a plain one: -0.3 rounds to -0.0, and the sum is 0.0, so
  // no stray minus sign reaches the text.
  append_double(text, std::round(value) + 0.0);
  return text;
}

std::string clock_text(LoggerTime time, bool with_date) {
  const std::string full = format_logger_time(time);  // AAAA-MM-DD HH:MM:SS
  // Seconds are cut, not rounded: 14:59:59 shows as 14:59.
  return with_date ? full.substr(0, 16) : full.substr(11, 5);
}

}  // namespace

std::optional<ReferenceFigures> reference_figures(std::span<const LoggerPoint> points,
                                                  double outdoor_ppm, LoggerTime step_ms) {
  ReferenceTally tally(outdoor_ppm, step_ms);
  for (const LoggerPoint& p : points) tally.add({p.instant(), p.time(), p.co2});
  return tally.figures();
}

bool spans_days(std::span<const LoggerPoint> points) {
  if (points.empty()) return false;
  // Integer division truncates toward zero, so times before the epoch need their own branch to
  // round down: -1 ms gives 0 - 1 = day -1, not day 0.
  const auto day = [](LoggerTime time) {
    return time >= 0 ? time / milliseconds_per_day : (time + 1) / milliseconds_per_day - 1;
  };
  // The extremes are searched for by clock time, so the answer doesn't depend on the order of the
  // points.
  const auto [earliest, latest] = std::minmax_element(
      points.begin(), points.end(),
      [](const LoggerPoint& a, const LoggerPoint& b) { return a.time() < b.time(); });
  return day(earliest->time()) != day(latest->time());
}

std::vector<std::string> reference_lines(const ReferenceFigures& f, bool spans_days) {
  std::vector<std::string> lines;
  lines.push_back("Referência ABNT NBR 17037:2023: " + ppm_text(f.reference_ppm) +
                  " ppm (CO₂ externo " + ppm_text(f.outdoor_ppm) + " ppm + " +
                  whole_text(reference_above_outdoor_ppm) + " ppm)");
  std::string peak;
  // The peak is written unrounded, unlike the other levels.
  append_double(peak, f.peak_ppm);
  lines.push_back("Pico: " + peak + " ppm às " + clock_text(f.peak_clock_ms, spans_days));
  lines.push_back("Acima da referência: " + whole_text(f.minutes_above) + " min (" +
                  whole_text(100 * f.fraction_above) + " % do registro)");
  // Without both ends there is no stretch to name, and the length is left out too.
  if (f.longest_from_clock_ms && f.longest_to_clock_ms) {
    lines.push_back("Maior trecho acima: " + whole_text(f.longest_above_minutes) + " min, de " +
                    clock_text(*f.longest_from_clock_ms, spans_days) + " a " +
                    clock_text(*f.longest_to_clock_ms, spans_days));
  } else {
    lines.push_back("Maior trecho acima: nenhum");
  }
  lines.push_back("Média: " + whole_text(f.mean_ppm) + " ppm");
  lines.emplace_back(reference_scope_text);
  return lines;
}

// Each member starts with a comma, so `out` must already hold an open object with at least one
// member; closing it is left to the caller.
void append_reference_json(std::string& out, const ReferenceFigures& f) {
  const auto key = [&](std::string_view name) {
    out += ',';
    append_json_string(out, name);
    out += ':';
  };
  const auto number = [&](std::string_view name, double value) {
    key(name);
    // JSON has no form for NaN or infinity.
    if (std::isfinite(value)) {
      append_double(out, value);
    } else {
      out += "null";
    }
  };
  const auto time = [&](std::string_view name, std::optional<LoggerTime> value) {
    key(name);
    if (value) {
      append_json_string(out, format_logger_time(*value));
    } else {
      out += "null";
    }
  };
  number("referencia_nbr17037_ppm", f.reference_ppm);
  number("pico_ppm", f.peak_ppm);
  time("pico_horario", f.peak_clock_ms);
  number("minutos_acima_referencia", f.minutes_above);
  // Stays a fraction here, where the text line shows a percentage: 0.256 against "26 %".
  number("fracao_acima_referencia", f.fraction_above);
  number("maior_trecho_acima_min", f.longest_above_minutes);
  time("maior_trecho_acima_de", f.longest_from_clock_ms);
  time("maior_trecho_acima_ate", f.longest_to_clock_ms);
  number("media_ppm", f.mean_ppm);
}

}  // namespace orvasta::import
