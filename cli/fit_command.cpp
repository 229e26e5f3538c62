#include "cli/fit_command.h"

#include <charconv>
#include <cmath>
#include <span>
#include <variant>
#include <vector>

#include "cli/batch.h"
#include "cli/input_buffer.h"
#include "cli/messages.h"
#include "cli/scenario_row.h"
#include "import/csv.h"
#include "import/fit_report.h"
#include "import/logger.h"
#include "import/logger_file.h"
#include "import/text.h"
#include "model/number_text.h"
#include "platform/files.h"

namespace orvasta::cli {

using namespace orvasta::import;
namespace {

// The reading's error as the command line words it: with the reason of a failed read, and the
// option that helps where one does.
std::string reading_error_text(const ImportError& error, const std::istream& in) {
  switch (error.kind) {
    case ErrorKind::read_failed:
      return read_failure_message(in);
    case ErrorKind::no_time_column:
      return error_text(error, "; indique-a com --coluna-tempo");
    case ErrorKind::no_co2_column:
      return error_text(error, "; indique-a com --coluna-co2");
    case ErrorKind::unreadable_time:
      return error_text(error, " (use --formato-data)");
    default:
      return error_text(error);
  }
}

bool bound_reads(std::string_view text) { return read_iso_time(text) || read_time_of_day(text); }

// A bound of the window: an ISO time as it stands; a time of day, the first instant at or after
// `after` (strictly after it, for the end) whose clock shows it.
LoggerTime resolve_bound(std::string_view text, LoggerTime after, bool strictly) {
  if (const auto absolute = read_iso_time(text)) return *absolute;
  const LoggerTime clock = *read_time_of_day(text);
  LoggerTime day = after / milliseconds_per_day * milliseconds_per_day;
  if (after < 0 && after % milliseconds_per_day != 0) day -= milliseconds_per_day;
  LoggerTime at = day + clock;
  if (at < after || (strictly && at == after)) at += milliseconds_per_day;
  return at;
}

}  // namespace

std::optional<FitMethod> read_fit_method(std::string_view word) {
  if (word == "decaimento") return FitMethod::decay;
  if (word == "balanco") return FitMethod::mass_balance;
  if (word == "estacionario") return FitMethod::steady_state;
  return std::nullopt;
}

std::optional<std::string> check_fit_settings(const FitSettings& settings) {
  if (settings.method == FitMethod::mass_balance && !settings.fit_generation &&
      (!settings.occupants || !settings.volume)) {
    return std::string(
        "O método balanco precisa de --ocupantes e --volume, ou de --ajustar-geracao.");
  }
  if (settings.method == FitMethod::steady_state && !settings.occupants) {
    return std::string("O método estacionario precisa de --ocupantes.");
  }
  if (settings.fit_generation && settings.method != FitMethod::mass_balance) {
    return std::string("A opção --ajustar-geracao vale só para o método balanco.");
  }
  for (const auto& [bound, option] : {std::pair{&settings.from, "--de"}, {&settings.to, "--ate"}}) {
    if (*bound && !bound_reads(**bound)) {
      return "Horário inválido em " + std::string(option) + ": " + import::quoted(**bound) +
             " (use HH:MM, HH:MM:SS ou AAAA-MM-DD HH:MM:SS).";
    }
  }
  if (settings.date_format) {
    if (auto problem = check_time_pattern(*settings.date_format)) return problem;
  }
  if (settings.json && settings.series_path == "-") {
    return std::string("As opções --json e --serie - não cabem juntas na saída padrão.");
  }
  return std::nullopt;
}

int run_fit(const FitSettings& settings, std::istream& in, Streams streams) {
  const LoggerReading read =
      read_logger_file(in, {settings.time_column, settings.co2_column, settings.date_format});
  if (read.encoding == TextEncoding::windows_1252) streams.err << windows_1252_note << '\n';
  if (read.error) {
    streams.err << reading_error_text(*read.error, in) << '\n';
    return exit_usage;
  }
  const LoggerFile& file = read.file;
  const std::vector<LoggerPoint>& points = file.series.points;
  if (points.size() < 3) {
    streams.err << "Erro: O arquivo tem menos de 3 leituras com horário e CO₂.\n";
    return exit_refused;
  }
  const LoggerTime origin = points.front().time;
  std::vector<Reading> readings;
  readings.reserve(points.size());
  for (const LoggerPoint& p : points) {
    readings.push_back({static_cast<double>(p.time - origin) / 3'600'000, p.co2});
  }

  const double co2_external =
      settings.co2_external_automatic ? lowest_hourly_mean(readings) : settings.co2_external;

  // The window: as given, the decay's own, or the whole file.
  std::size_t first = 0;
  std::size_t last = points.size() - 1;
  bool automatic = false;
  if (settings.from || settings.to) {
    const LoggerTime from = settings.from ? resolve_bound(*settings.from, origin, false) : origin;
    const LoggerTime to =
        settings.to ? resolve_bound(*settings.to, from, true) : points.back().time;
    while (first < points.size() && points[first].time < from) ++first;
    last = first;
    while (last < points.size() && points[last].time <= to) ++last;
    if (last - first < 3) {
      streams.err << "Erro: A janela de " << format_logger_time(from) << " a "
                  << format_logger_time(to) << " tem menos de 3 leituras.\n";
      return exit_refused;
    }
    --last;
  } else if (settings.method == FitMethod::decay) {
    const auto found = automatic_decay_window(readings, co2_external);
    if (!found) {
      streams.err << "Erro: Nenhum trecho de queda acima do CO₂ externo + 50 ppm; indique a "
                     "janela com --de e --ate.\n";
      return exit_refused;
    }
    first = found->first;
    last = found->last;
    automatic = true;
  }
  const std::span<const Reading> window_readings(readings.data() + first, last - first + 1);
  const std::span<const LoggerPoint> window(points.data() + first, last - first + 1);

  VentilationRequest request{.method = settings.method,
                             .co2_external = co2_external,
                             .co2_rate = settings.co2_rate,
                             .occupants = settings.occupants,
                             .volume = settings.volume,
                             .fit_generation = settings.fit_generation};
  const auto fitted = fit_ventilation(window_readings, readings, request);
  if (const auto* failure = std::get_if<FitFailure>(&fitted)) {
    streams.err << failure_text(*failure) << '\n';
    return exit_refused;
  }
  const VentilationFit& fit = std::get<VentilationFit>(fitted);
  FitReport report{.file = file,
                   .window = window,
                   .automatic_window = automatic,
                   .co2_external = co2_external,
                   .co2_external_automatic = settings.co2_external_automatic,
                   .occupants = settings.occupants,
                   .volume = settings.volume,
                   .co2_rate = settings.co2_rate,
                   .fit = fit,
                   .warnings = {}};
  report.warnings = warning_texts(report);

  if (settings.series_path) {
    const std::string series = series_text(window, fit.modelled);
    if (*settings.series_path == "-") {
      streams.out << series;
      return output_written(streams) ? exit_ok : exit_usage;
    }
    auto written = platform::replace_file(*settings.series_path, series);
    if (const platform::Error* error = platform::error_of(written)) {
      streams.err << file_failure("gravar", *settings.series_path, *error) << '\n';
      return exit_usage;
    }
  }
  streams.out << (settings.json ? report_json(report) : report_text(report));
  return output_written(streams) ? exit_ok : exit_usage;
}

}  // namespace orvasta::cli
