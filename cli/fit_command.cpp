/*
 * Fits a room's ventilation rate to a CO₂ logger's CSV and prints the result as a report, JSON or
 * a measured-against-modelled series. check_fit_settings has to pass first, because run_fit and
 * its helpers dereference options on the strength of it. run_fit then reads the file into
 * time-stamped points, turns them into hours from the first reading, picks a window of indices and
 * hands it to fit_ventilation. The outcome is gathered in one Report, which both output forms
 * read. Expected failures travel as values, a message or a FitFailure, and become an exit code
 * only in run_fit.
 */
#include "cli/fit_command.h"

#include <charconv>
#include <cmath>
#include <span>
#include <variant>
#include <vector>

#include "cli/batch.h"
#include "cli/csv.h"
#include "cli/input_buffer.h"
#include "cli/logger.h"
#include "cli/scenario_row.h"
#include "cli/text.h"
#include "model/number_text.h"
#include "platform/files.h"

namespace orvasta::cli {
namespace {

// One record's two cells as read, before the column's time format is decided.
struct RawReading {
  // Stays empty when the record has too few fields to reach the column; the same holds for `co2`.
  std::string time;
  std::string co2;
  std::uint64_t line = 0;
};

struct LoggerFile {
  LoggerSeries series;
  std::size_t rows = 0;             // records after the header
  std::size_t without_reading = 0;  // rows whose CO₂ cell is empty or no number
  // The file line of the first such row, set once; 0 while there is none.
  std::uint64_t first_without_reading = 0;
};

// A whole "Erro: ..." line, or the file.
using ReadOutcome = std::variant<LoggerFile, std::string>;

std::string line_text(std::uint64_t line) { return std::to_string(line); }

// Works in two passes: the first keeps each row's two cells as text, the second parses them,
// because the time format may depend on the whole column. The first row that cannot be accepted
// ends the reading with its message, so no partly read file is returned.
ReadOutcome read_logger_file(const FitSettings& settings, std::istream& in, Streams streams) {
  CsvReader reader(in, CsvReader::detect);
  // Asking for the format already reads the start of the input, so the note comes out before any
  // record is read. It goes to the error stream and leaves the report or JSON on standard output
  // intact.
  if (reader.format().encoding == TextEncoding::windows_1252) {
    streams.err << windows_1252_note << '\n';
  }
  CsvRecord header;
  // A false return means either a read error or an input without records; only failed() tells them
  // apart, hence the two messages.
  if (!reader.next(header)) {
    if (reader.failed()) return read_failure_message(in);
    return std::string(empty_input_text);
  }
  // An overlong header gets this same message, since every problem other than none ends here.
  if (header.problem != CsvRecord::Problem::none) {
    return std::string(header_quotes_text);
  }
  // A column named by the user must exist: a name missing from the header is an error and does not
  // fall back to the column found automatically. Without a name, the found column is used, and if
  // there is none the message says which option to give.
  const auto column = [&](const std::optional<std::string>& named, std::optional<std::size_t> found,
                          std::string_view option,
                          std::string_view what) -> std::variant<std::size_t, std::string> {
    if (named) {
      if (const auto index = find_named_column(header.fields, *named)) return *index;
      return "Erro: Coluna não encontrada no cabeçalho: " + cli::quoted(*named) + ".";
    }
    if (found) return *found;
    return "Erro: Nenhuma coluna " + std::string(what) + " no cabeçalho; indique-a com --" +
           std::string(option) + ".";
  };
  const auto time_column =
      column(settings.time_column, find_time_column(header.fields), "coluna-tempo", "de horário");
  if (const auto* problem = std::get_if<std::string>(&time_column)) return *problem;
  const auto co2_column =
      column(settings.co2_column, find_co2_column(header.fields), "coluna-co2", "de CO₂");
  if (const auto* problem = std::get_if<std::string>(&co2_column)) return *problem;
  const std::size_t time_index = std::get<std::size_t>(time_column);
  const std::size_t co2_index = std::get<std::size_t>(co2_column);

  LoggerFile file;
  std::vector<RawReading> raw;
  CsvRecord record;
  while (reader.next(record)) {
    ++file.rows;
    // A malformed or overlong record stops the whole run and is not skipped like a row without a
    // reading, as its fields cannot be matched to columns.
    if (auto problem = record_problem_message(record)) return std::move(*problem);
    RawReading reading;
    reading.line = record.line;
    // A short row is no error by itself. Its missing cells stay empty, and an empty CO₂ cell later
    // counts the row as one without a reading.
    if (time_index < record.fields.size()) reading.time = std::move(record.fields[time_index]);
    if (co2_index < record.fields.size()) reading.co2 = std::move(record.fields[co2_index]);
    raw.push_back(std::move(reading));
  }
  if (reader.failed()) return read_failure_message(in);

  // These views point into the strings held by `raw`, so they are taken only once it has stopped
  // growing: a reallocation would move the strings and leave the views dangling.
  std::vector<std::string_view> times;
  times.reserve(raw.size());
  for (const RawReading& r : raw) times.push_back(r.time);
  // A pattern given by the user settles the format; otherwise it is chosen from the column's
  // header and all its cells together, rows without a CO₂ reading included.
  const TimeReader time_reader = settings.date_format
                                     ? TimeReader::with_pattern(*settings.date_format)
                                     : TimeReader::for_column(header.fields[time_index], times);
  std::vector<LoggerPoint> points;
  points.reserve(raw.size());
  for (const RawReading& r : raw) {
    // The comma is handled whatever the file's separator: " 612,5 " is trimmed and becomes
    // "612.5", while "1.000,5" is passed on unchanged.
    const std::string co2_text = decimal_point_text(trim_ascii_space(r.co2));
    const auto co2 = read_real(co2_text);
    // CO₂ is tested before the time, so a row without a usable reading is only counted even if its
    // time is unreadable too. An infinity or NaN counts as no reading and never reaches the fit.
    if (!co2 || !std::isfinite(*co2)) {
      if (file.without_reading++ == 0) file.first_without_reading = r.line;
      continue;
    }
    // Here the row does have a reading, so an unreadable time is fatal: dropping it silently could
    // hide a wrongly chosen date format.
    const auto time = time_reader.read(r.time);
    if (!time) {
      return "Erro: Horário ilegível na linha " + line_text(r.line) + ": " + cli::quoted(r.time) +
             " (use --formato-data).";
    }
    points.push_back({*time, *co2, r.line});
  }
  file.series = tidy_readings(std::move(points));
  return file;
}

// Fixed point, with a decimal point whatever the locale.
std::string fixed(double value, int decimals) {
  // Non-finite values get fixed words here; `value != value` holds only for NaN.
  if (!std::isfinite(value)) return value != value ? "nan" : (value > 0 ? "inf" : "-inf");
  char text[64];
  const auto done =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  std::string out(text, done.ptr);
  // Drops the sign of a value that rounds to zero: -0.001 with two decimals gives "-0.00" and
  // leaves as "0.00", while "-0.01" holds another digit and keeps its sign.
  if (out.starts_with('-') && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

// The wording for the text report. Decay leaves the switch and takes the final return, so there is
// a result on every path.
std::string_view method_word(FitMethod method) {
  switch (method) {
    case FitMethod::mass_balance:
      return "balanço de massa";
    case FitMethod::steady_state:
      return "estado estacionário";
    case FitMethod::decay:
      break;
  }
  return "decaimento";
}

// The JSON value for the method, spelled as the words read_fit_method accepts; the two must stay
// in step for the output to name a method the way the option does.
std::string_view method_key(FitMethod method) {
  switch (method) {
    case FitMethod::mass_balance:
      return "balanco";
    case FitMethod::steady_state:
      return "estacionario";
    case FitMethod::decay:
      break;
  }
  return "decaimento";
}

// Accepts exactly the two forms resolve_bound can handle. A form added to one must be added to the
// other.
bool bound_reads(std::string_view text) { return read_iso_time(text) || read_time_of_day(text); }

// A bound of the window: an ISO time as it stands; a time of day, the first instant at or after
// `after` (strictly after it, for the end) whose clock shows it.
LoggerTime resolve_bound(std::string_view text, LoggerTime after, bool strictly) {
  // An ISO time is taken as given, even when it lies before `after`; the ordering rule applies to
  // times of day alone.
  if (const auto absolute = read_iso_time(text)) return *absolute;
  // Dereferenced without a test: the text must have passed bound_reads, which check_fit_settings
  // sees to.
  const LoggerTime clock = *read_time_of_day(text);
  // Midnight of the day holding `after`. Integer division rounds towards zero, so a negative time
  // needs one more day taken off: for -1 it gives 0, and the correction moves that to -86,400,000,
  // the midnight before.
  LoggerTime day = after / milliseconds_per_day * milliseconds_per_day;
  if (after < 0 && after % milliseconds_per_day != 0) day -= milliseconds_per_day;
  LoggerTime at = day + clock;
  // With `after` at 22:00, "07:00" first lands 15 hours too early and moves to the next morning.
  // When `strictly` is set, an end showing the same clock time as the start also moves on, giving
  // a 24-hour window instead of an empty one.
  if (at < after || (strictly && at == after)) at += milliseconds_per_day;
  return at;
}

// Milliseconds to hours: 5,400,000 gives "1.50 h".
std::string duration_text(LoggerTime milliseconds) {
  return fixed(static_cast<double>(milliseconds) / 3'600'000, 2) + " h";
}

// "0.593 trocas/h (IC 95 %: 0.586 a 0.599)".
std::string estimate_text(const Estimate& e, int decimals, std::string_view unit) {
  std::string text = fixed(e.value, decimals);
  text += unit;
  text += " (IC 95 %: " + fixed(e.low, decimals) + " a " + fixed(e.high, decimals) + ")";
  return text;
}

// A value the user typed, as short as it reads back.
std::string shortest(double value) {
  std::string text;
  append_double(text, value);
  return text;
}

// JSON has no notation for infinity or NaN, so they are written as null, like an absent value.
void append_json_number(std::string& out, std::optional<double> value) {
  if (value && std::isfinite(*value)) {
    append_double(out, *value);
  } else {
    out += "null";
  }
}

// Everything the report and the JSON show, worked out once.
struct Report {
  // The references and the span borrow run_fit's objects, so a Report must not outlive them.
  const FitSettings& settings;
  const LoggerFile& file;
  std::span<const LoggerPoint> window;
  bool automatic_window = false;
  double co2_external = 0;
  const VentilationFit& fit;
  std::vector<std::string> warnings;  // without "Aviso: "
};

// Looks only at the fit, so it can run on a Report whose own warnings are still empty. It counts
// on fit_ventilation setting the optional values that go with a flag: both halves with
// `lambda_changes`, and `plateau_start_hours` with `plateau_not_reached`.
std::vector<std::string> warning_texts(const Report& r) {
  std::vector<std::string> texts;
  const FitWarnings& w = r.fit.warnings;
  if (w.lambda_changes) {
    texts.push_back("a ventilação muda dentro da janela: a primeira metade dá λ = " +
                    estimate_text(*w.first_half, 3, " trocas/h") +
                    " e a segunda λ = " + estimate_text(*w.second_half, 3, " trocas/h") + ".");
  }
  if (w.plateau_not_reached) {
    texts.push_back("o patamar não foi alcançado: a janela acaba antes de 3/λ = " +
                    fixed(*r.fit.plateau_start_hours, 2) +
                    " h após o início; o nível é o da curva ajustada.");
  }
  if (w.few_points) texts.push_back("menos de 10 leituras na janela.");
  if (w.low_baseline) {
    texts.push_back(
        "o sensor marca menos de 350 ppm por uma hora inteira; sua linha de base pode estar "
        "errada.");
  }
  if (w.drift) {
    texts.push_back("as leituras derivam " + fixed(*w.drift, 1) +
                    " ppm/h além do que a curva explica (deriva do sensor?).");
  }
  return texts;
}

std::string report_text(const Report& r) {
  const VentilationFit& fit = r.fit;
  const FitSettings& settings = r.settings;
  std::string text = "Ajuste da ventilação: ";
  text += method_word(fit.method);
  text += "\nLeituras: " + std::to_string(r.file.series.points.size());
  // Remarks on the readings are collected first and joined afterwards, so the parentheses appear
  // only when there is something to say and the separators come out right whichever remarks are
  // present.
  std::vector<std::string> notes;
  if (r.file.series.repeated_times > 0) {
    notes.push_back(std::to_string(r.file.series.repeated_times) +
                    (r.file.series.repeated_times == 1 ? " horário repetido descartado"
                                                       : " horários repetidos descartados"));
  }
  if (r.file.without_reading > 0) {
    notes.push_back(
        std::to_string(r.file.without_reading) +
        (r.file.without_reading == 1 ? " linha sem leitura de CO₂" : " linhas sem leitura de CO₂") +
        ", a primeira na linha " + std::to_string(r.file.first_without_reading));
  }
  const auto& gaps = r.file.series.gaps;
  if (!gaps.empty()) {
    std::string gap_text =
        std::to_string(gaps.size()) + (gaps.size() == 1 ? " lacuna" : " lacunas");
    // At most five gaps are spelled out, with an ellipsis for the rest; the count before them is
    // the full one, and report_json lists every gap.
    for (std::size_t i = 0; i < gaps.size() && i < 5; ++i) {
      gap_text += i == 0 ? ": " : ", ";
      gap_text += "de " + format_logger_time(gaps[i].from) + " a " + format_logger_time(gaps[i].to);
    }
    if (gaps.size() > 5) gap_text += ", …";
    notes.push_back(gap_text);
  }
  for (std::size_t i = 0; i < notes.size(); ++i) {
    text += i == 0 ? " (" : "; ";
    text += notes[i];
  }
  if (!notes.empty()) text += ')';
  // The parenthesis opened here is closed only after the optional remark on the automatic window.
  // front() and back() need a window that is not empty, which run_fit guarantees.
  text += "\nJanela: " + format_logger_time(r.window.front().time) + " a " +
          format_logger_time(r.window.back().time) + " (" +
          duration_text(r.window.back().time - r.window.front().time);
  if (r.automatic_window) {
    text +=
        "; automática: a queda mais longa da mediana de 5 minutos acima do CO₂ externo + 50 "
        "ppm";
  }
  text += ")\nPontos na janela: " + std::to_string(r.window.size());
  text += "\nCO₂ externo: " + fixed(r.co2_external, 1) + " ppm";
  if (settings.co2_external_automatic) text += " (automático: a menor média de 60 minutos)";
  text += '\n';

  if (fit.method == FitMethod::steady_state) {
    text += "Nível estacionário: " + fixed(*fit.steady_level, 1) + " ppm";
    // `plateau_first` is an index into the window, not into the whole series. When the plateau was
    // not reached this part is left out, and the warning gives the 3/λ time instead.
    if (fit.plateau_first && !fit.warnings.plateau_not_reached) {
      text += " (patamar desde " + format_logger_time(r.window[*fit.plateau_first].time) +
              ", 3/λ = " + fixed(*fit.plateau_start_hours, 2) + " h após o início)";
    }
    text += '\n';
    if (fit.approach_lambda) {
      text += "λ da subida ao patamar: " + fixed(*fit.approach_lambda, 3) + " trocas/h\n";
    }
  }
  // `ach_base` is dereferenced along with `lambda`, so a fit that sets one has to set the other.
  if (fit.lambda) {
    text += "λ: " + estimate_text(*fit.lambda, 3, " trocas/h");
    if (fit.method == FitMethod::steady_state) text += " pelo nível estacionário";
    text += "; ACH base (sala fechada, ar-condicionado desligado): " + fixed(*fit.ach_base, 3) +
            " trocas/h\n";
  } else if (fit.method == FitMethod::steady_state) {
    text += "λ: sem --volume, só o ar externo por pessoa\n";
  }
  if (fit.method == FitMethod::mass_balance) {
    // A fitted generation comes with its interval; otherwise the line shows the inputs it was
    // worked out from. Occupants and volume can be dereferenced there because check_fit_settings
    // demands both for a mass balance without a fitted generation.
    if (fit.generation) {
      text += "Geração de CO₂ ajustada: " + estimate_text(*fit.generation, 1, " ppm/h") + '\n';
    } else {
      text += "Geração de CO₂: " + fixed(fit.generation_used, 1) + " ppm/h (" +
              shortest(*settings.occupants) + " ocupantes a " + shortest(settings.co2_rate) +
              " L/h em " + shortest(*settings.volume) + " m³)\n";
    }
  }
  if (fit.r_squared) text += "R²: " + fixed(*fit.r_squared, 4) + '\n';
  if (fit.outdoor_air_per_person) {
    text += "Ar externo por pessoa: " + fixed(*fit.outdoor_air_per_person, 2) + " L/s\n";
  }
  for (const std::string& warning : r.warnings) text += "Aviso: " + warning + '\n';
  return text;
}

// Writes the same set of keys for every method, with null where a value does not apply, so a
// consumer can rely on each key being present.
std::string report_json(const Report& r) {
  const VentilationFit& fit = r.fit;
  std::string out = "{";
  // The opening brace alone has length 1, so the first key gets no comma and each later one does.
  const auto key = [&](std::string_view name) {
    if (out.size() > 1) out += ',';
    append_json_string(out, name);
    out += ':';
  };
  const auto number = [&](std::string_view name, std::optional<double> value) {
    key(name);
    append_json_number(out, value);
  };
  const auto text = [&](std::string_view name, std::string_view value) {
    key(name);
    append_json_string(out, value);
  };
  text("metodo", method_key(fit.method));
  // Counts go through double like the other numbers, which is exact up to 2^53.
  number("leituras", static_cast<double>(r.file.series.points.size()));
  number("horarios_repetidos", static_cast<double>(r.file.series.repeated_times));
  number("linhas_sem_leitura", static_cast<double>(r.file.without_reading));
  key("lacunas");
  out += '[';
  for (std::size_t i = 0; i < r.file.series.gaps.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"de\":";
    append_json_string(out, format_logger_time(r.file.series.gaps[i].from));
    out += ",\"ate\":";
    append_json_string(out, format_logger_time(r.file.series.gaps[i].to));
    out += '}';
  }
  out += ']';
  text("janela_de", format_logger_time(r.window.front().time));
  text("janela_ate", format_logger_time(r.window.back().time));
  key("janela_automatica");
  out += r.automatic_window ? "true" : "false";
  number("pontos", static_cast<double>(r.window.size()));
  number("co2_externo_ppm", r.co2_external);
  key("co2_externo_automatico");
  out += r.settings.co2_external_automatic ? "true" : "false";
  // One estimate becomes three keys, the bare name plus `_ic95_min` and `_ic95_max`; all three are
  // null when the estimate is absent.
  const auto interval = [&](std::string_view name, const std::optional<Estimate>& e) {
    number(name, e ? std::optional<double>(e->value) : std::nullopt);
    number(std::string(name) + "_ic95_min", e ? std::optional<double>(e->low) : std::nullopt);
    number(std::string(name) + "_ic95_max", e ? std::optional<double>(e->high) : std::nullopt);
  };
  interval("lambda_trocas_h", fit.lambda);
  number("ach_base", fit.ach_base);
  interval("geracao_ajustada_ppm_h", fit.generation);
  // `generation_used` is a plain number with no empty state, so the method decides whether it is
  // shown: null for decay.
  number("geracao_ppm_h", fit.method == FitMethod::decay
                              ? std::optional<double>()
                              : std::optional<double>(fit.generation_used));
  number("r2", fit.r_squared);
  number("ar_externo_l_s_pessoa", fit.outdoor_air_per_person);
  number("co2_estacionario_ppm", fit.steady_level);
  number("lambda_subida_trocas_h", fit.approach_lambda);
  key("avisos");
  out += '[';
  for (std::size_t i = 0; i < r.warnings.size(); ++i) {
    if (i > 0) out += ',';
    append_json_string(out, r.warnings[i]);
  }
  out += "]}\n";
  return out;
}

// Uses commas between fields and decimal points whatever the dialect of the input. `modelled` runs
// parallel to the window; where it is shorter, the last cell is left empty and the row is still
// written.
std::string series_text(std::span<const LoggerPoint> window, const std::vector<double>& modelled) {
  std::string out = "horario,medido_ppm,modelado_ppm\n";
  for (std::size_t i = 0; i < window.size(); ++i) {
    out += format_logger_time(window[i].time);
    out += ',';
    append_double(out, window[i].co2);
    out += ',';
    if (i < modelled.size()) append_double(out, modelled[i]);
    out += '\n';
  }
  return out;
}

// Maps each failure to a complete line for the error stream. `no_fit` leaves the switch for the
// general message at the end.
std::string_view failure_text(FitFailure failure) {
  switch (failure) {
    case FitFailure::too_few_points:
      return "Erro: A janela tem menos de 3 leituras.";
    case FitFailure::needs_occupants:
    case FitFailure::needs_volume:
      return "Erro: O método precisa de --ocupantes e --volume.";
    case FitFailure::no_excess:
      return "Erro: As leituras da janela não passam do CO₂ externo.";
    case FitFailure::no_fit:
      break;
  }
  return "Erro: O ajuste não achou uma curva que explique as leituras.";
}

}  // namespace

// Matches the exact lower-case word without accents; for anything else the caller gets nullopt and
// has to report it.
std::optional<FitMethod> read_fit_method(std::string_view word) {
  if (word == "decaimento") return FitMethod::decay;
  if (word == "balanco") return FitMethod::mass_balance;
  if (word == "estacionario") return FitMethod::steady_state;
  return std::nullopt;
}

// Returns the first conflict found, or nullopt when the settings can be run. Unlike the messages
// in the rest of this code, these carry no "Erro: " prefix, so the caller has to supply it if
// wanted.
std::optional<std::string> check_fit_settings(const FitSettings& settings) {
  // Fitting the generation from the readings removes the need to compute it from occupants and
  // volume.
  if (settings.method == FitMethod::mass_balance && !settings.fit_generation &&
      (!settings.occupants || !settings.volume)) {
    return std::string(
        "O método balanco precisa de --ocupantes e --volume, ou de --ajustar-geracao.");
  }
  // Volume is not demanded here: without it the steady state still gives the outdoor air per
  // person, and the report says that λ is missing.
  if (settings.method == FitMethod::steady_state && !settings.occupants) {
    return std::string("O método estacionario precisa de --ocupantes.");
  }
  if (settings.fit_generation && settings.method != FitMethod::mass_balance) {
    return std::string("A opção --ajustar-geracao vale só para o método balanco.");
  }
  // `bound` points to the optional, so `*bound` asks whether the option was given and `**bound` is
  // its text.
  for (const auto& [bound, option] : {std::pair{&settings.from, "--de"}, {&settings.to, "--ate"}}) {
    if (*bound && !bound_reads(**bound)) {
      return "Horário inválido em " + std::string(option) + ": " + cli::quoted(**bound) +
             " (use HH:MM, HH:MM:SS ou AAAA-MM-DD HH:MM:SS).";
    }
  }
  // Checked before any input is read, since read_logger_file hands the pattern straight to the
  // time reader.
  if (settings.date_format) {
    if (auto problem = check_time_pattern(*settings.date_format)) return problem;
  }
  // Both would claim standard output. A series sent there without --json takes the place of the
  // text report.
  if (settings.json && settings.series_path == "-") {
    return std::string("As opções --json e --serie - não cabem juntas na saída padrão.");
  }
  return std::nullopt;
}

// Returns exit_usage when the input cannot be read or the output cannot be written, and
// exit_refused when the file was read but its data do not allow a fit.
int run_fit(const FitSettings& settings, std::istream& in, Streams streams) {
  const ReadOutcome read = read_logger_file(settings, in, streams);
  if (const auto* problem = std::get_if<std::string>(&read)) {
    streams.err << *problem << '\n';
    return exit_usage;
  }
  const LoggerFile& file = std::get<LoggerFile>(read);
  const std::vector<LoggerPoint>& points = file.series.points;
  // Also protects the front() and back() calls below, which need at least one point.
  if (points.size() < 3) {
    streams.err << "Erro: O arquivo tem menos de 3 leituras com horário e CO₂.\n";
    return exit_refused;
  }
  const LoggerTime origin = points.front().time;
  std::vector<Reading> readings;
  readings.reserve(points.size());
  // One reading per point in the same order, so an index into one vector is valid in the other;
  // the two spans taken further down depend on it. Times become hours from the first reading:
  // 1,800,000 ms after it is 0.5.
  for (const LoggerPoint& p : points) {
    readings.push_back({static_cast<double>(p.time - origin) / 3'600'000, p.co2});
  }

  // The automatic level is taken from the whole file, not the window, which could not be used
  // anyway: choosing the decay window needs this value first.
  const double co2_external =
      settings.co2_external_automatic ? lowest_hourly_mean(readings) : settings.co2_external;

  // The window: as given, the decay's own, or the whole file.
  std::size_t first = 0;
  std::size_t last = points.size() - 1;
  bool automatic = false;
  // Either bound may be missing: the start then defaults to the first reading and the end to the
  // last. The start is resolved first because a time of day for the end is counted from it, so
  // "22:00" to "07:00" spans one night. The two scans below rely on the points being in time
  // order.
  if (settings.from || settings.to) {
    const LoggerTime from = settings.from ? resolve_bound(*settings.from, origin, false) : origin;
    const LoggerTime to =
        settings.to ? resolve_bound(*settings.to, from, true) : points.back().time;
    while (first < points.size() && points[first].time < from) ++first;
    // In this branch `last` is one past the window until the check is done. An end before the
    // start leaves it equal to `first`, so the count is 0 and the window is refused.
    last = first;
    while (last < points.size() && points[last].time <= to) ++last;
    if (last - first < 3) {
      streams.err << "Erro: A janela de " << format_logger_time(from) << " a "
                  << format_logger_time(to) << " tem menos de 3 leituras.\n";
      return exit_refused;
    }
    // Back to the inclusive index that the other branches use.
    --last;
  } else if (settings.method == FitMethod::decay) {
    // Only decay looks for its own stretch; the other methods keep the whole file when no bound is
    // given.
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
  // `last` is inclusive, hence the + 1. Both spans cover the same indices, one in hours for the
  // fit and one with the original times for the output.
  const std::span<const Reading> window_readings(readings.data() + first, last - first + 1);
  const std::span<const LoggerPoint> window(points.data() + first, last - first + 1);

  VentilationRequest request{.method = settings.method,
                             .co2_external = co2_external,
                             .co2_rate = settings.co2_rate,
                             .occupants = settings.occupants,
                             .volume = settings.volume,
                             .fit_generation = settings.fit_generation};
  // Takes the window to be fitted and, beside it, the readings of the whole file.
  const auto fitted = fit_ventilation(window_readings, readings, request);
  if (const auto* failure = std::get_if<FitFailure>(&fitted)) {
    streams.err << failure_text(*failure) << '\n';
    return exit_refused;
  }
  const VentilationFit& fit = std::get<VentilationFit>(fitted);
  // Built with no warnings and completed on the next line, because warning_texts takes the Report
  // itself.
  Report report{settings, file, window, automatic, co2_external, fit, {}};
  report.warnings = warning_texts(report);

  if (settings.series_path) {
    const std::string series = series_text(window, fit.modelled);
    // The series is then the only output: the function returns without printing the report or its
    // warnings.
    if (*settings.series_path == "-") {
      streams.out << series;
      return output_written(streams) ? exit_ok : exit_usage;
    }
    // The series is saved before the report is printed, so a failure here leaves standard output
    // empty.
    auto written = platform::replace_file(*settings.series_path, series);
    if (const platform::Error* error = platform::error_of(written)) {
      streams.err << file_failure("gravar", *settings.series_path, *error) << '\n';
      return exit_usage;
    }
  }
  streams.out << (settings.json ? report_json(report) : report_text(report));
  // A report that could not be written in full counts as a failure, even though the fit succeeded.
  return output_written(streams) ? exit_ok : exit_usage;
}

}  // namespace orvasta::cli
