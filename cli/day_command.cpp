// orvasta-cli dia [OPÇÕES] AGENDA.csv: a school day stretch by stretch, and its figures against
// the limit.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/batch.h"
#include "cli/command.h"
#include "cli/scenario_row.h"
#include "import/csv.h"
#include "import/schedule.h"
#include "import/text.h"
#include "model/day.h"
#include "model/number_text.h"
#include "platform/files.h"

namespace orvasta::cli {

namespace {

using import::append_double;
using import::append_json_string;
using import::clock_text;
using import::ScheduleColumn;
using import::ScheduleError;
using import::ScheduleReading;
using import::ScheduleRow;

// Filled while the command line is parsed and constant during the run. In `texts`, an empty mode
// means acumulo and an empty ac means off.
struct DaySettings {
  ScenarioTexts texts = default_scenario_texts();
  bool json = false;
  std::optional<std::string> series_path;  // "-" for the standard output
  std::optional<std::string> output_path;  // --saida
  // In the series, as_input gives commas and decimal points, since series_text changes them for
  // semicolon alone.
  OutputDialect csv = OutputDialect::as_input;
  // The reference of ABNT NBR 17037:2023 unless a limit is given.
  LimitRule limit{.ppm = reference_above_outdoor_ppm, .above_outdoor = true};
  // Counts the limit options of either kind. Two or more refuse the command; zero makes day_text
  // name the standard beside the limit.
  int limits = 0;
  std::string path;
  // Kept apart from `path` so that an empty operand still counts as given.
  bool path_given = false;
};

// Stores one option's value and returns nullopt, or returns the message that refuses it. Field
// texts are kept as typed; check_options reads them later.
std::optional<std::string> take_option(DaySettings& settings, const OptionEntry& entry,
                                       std::string_view value) {
  switch (entry.id) {
    case OptionId::field:
      settings.texts.fields[entry.field] = std::string(value);
      break;
    case OptionId::mode:
      // Checked here because check_options and row_inputs dereference read_mode's result on the
      // stored word without testing it.
      if (!read_mode(value)) {
        return "Modo inválido: " + import::quoted(value) + " (use acumulo ou dispersao).";
      }
      settings.texts.mode = std::string(value);
      break;
    case OptionId::ac:
      settings.texts.ac = std::string(ac_word(true));
      break;
    case OptionId::json:
      settings.json = true;
      break;
    case OptionId::series:
      if (value.empty()) return "Falta o arquivo de --serie.";
      settings.series_path = std::string(value);
      break;
    case OptionId::output:
      return take_output_path(value, settings.output_path);
    case OptionId::csv_output:
      return take_output_dialect(value, settings.csv);
    case OptionId::limit:
    case OptionId::limit_above_outdoor:
      // The same limit option given twice counts as two, and so is refused by run_day_command as
      // well.
      ++settings.limits;
      return take_limit(entry, value, settings.limit);
    default:  // no other option is valid here
      break;
  }
  return std::nullopt;
}

// The stretches to run, or every reason they cannot be, in the order of their lines.
struct DayPlan {
  // Holds one stretch per schedule row, in order, unless row_inputs dropped a row. The reports use
  // one index for rows and stretches, so they may run only when no row was dropped.
  std::vector<DayStretch> stretches;
  std::vector<ScheduleError> errors;
  // The views own nothing, so the text behind them must outlive the plan and the parse result
  // local to check_options.
  std::vector<std::string_view> messages;  // what no line of the schedule holds: the options'
  // Comes from the options alone; run_day starts the day from it.
  double co2_initial = 0;
};

// The options' texts read once: a text no cell replaces that reads as nothing refuses the day.
void check_options(const DaySettings& settings, DayPlan& plan) {
  FieldTexts texts = settings.texts.fields;
  // The lengths come from the schedule. One minute is filled in just so that the other texts can
  // be parsed; row_inputs sets each stretch's real duration.
  texts[Field::duration] = "1";
  const auto mode =
      settings.texts.mode.empty() ? SimulationMode::acumulo : *read_mode(settings.texts.mode);
  auto parsed = parse_inputs(texts, mode, !settings.texts.ac.empty());
  if (const auto* error = std::get_if<ScenarioError>(&parsed)) {
    plan.messages.push_back(error->message);
    // co2_initial stays 0 here, which has no effect because the message just added keeps the day
    // from running.
    return;
  }
  const ScenarioInputs& inputs = std::get<ScenarioInputs>(parsed);
  plan.co2_initial = inputs.co2_initial;
  if (const auto refusal = check_runnable(inputs)) plan.messages.push_back(refusal->message);
}

// A row's scenario: the options' texts with the row's cells over them, each read as the form
// reads its field; none, its errors noted, when a cell does not read.
std::optional<ScenarioInputs> row_inputs(const DaySettings& settings, const ScheduleRow& row,
                                         DayPlan& plan) {
  FieldTexts texts = settings.texts.fields;
  // Replaces whatever duration the defaults hold: a row from 08:00 to 08:50 runs from minute 480
  // to 530 and gets "50".
  texts[Field::duration] = std::to_string(row.end_minute - row.start_minute);
  bool ac_on = !settings.texts.ac.empty();
  // Cleared by a bad cell instead of returning at once, so that each bad cell of the row is
  // reported in one go.
  bool readable = true;
  for (std::size_t i = import::first_value_column; i < import::schedule_column_count; ++i) {
    const auto column = static_cast<ScheduleColumn>(i);
    const std::optional<std::string>& cell = row.value(column);
    // A cell without a value leaves the option's text, or its ac setting, in force for this row.
    if (!cell) continue;
    const auto invalid = [&] {
      plan.errors.push_back({.kind = ScheduleError::Kind::invalid_value,
                             .line = row.line,
                             .column = column,
                             .text = *cell});
      readable = false;
    };
    // A column with no form field is read as the air conditioning's yes or no. A new value column
    // of another kind would fall into that branch, so it needs one of its own.
    if (const auto field = import::schedule_field(column)) {
      texts[*field] = import::decimal_point_text(*cell);
      // The test runs on the converted text that parse_inputs will get, while the error quotes the
      // cell as it was written.
      if (!reads_as_number(*field, texts[*field])) invalid();
    } else if (const auto ac = read_ac(*cell)) {
      // A cell can also switch off what the option switched on, for this row alone.
      ac_on = *ac;
    } else {
      invalid();
    }
  }
  if (!readable) return std::nullopt;
  const auto mode =
      settings.texts.mode.empty() ? SimulationMode::acumulo : *read_mode(settings.texts.mode);
  auto parsed = parse_inputs(texts, mode, ac_on);
  // Dropped without noting an error: check_options has already parsed the options' texts and noted
  // their message, which would otherwise repeat for each row.
  if (std::holds_alternative<ScenarioError>(parsed)) return std::nullopt;  // an option's text
  return std::get<ScenarioInputs>(parsed);
}

// Collects the reader's errors, the options' messages and the cells' errors before anything is
// simulated. Rows are still read after the options fail, so one run reports all three kinds.
DayPlan plan_day(const DaySettings& settings, const ScheduleReading& reading) {
  DayPlan plan;
  plan.errors = reading.errors;
  check_options(settings, plan);
  for (const ScheduleRow& row : reading.rows) {
    const auto inputs = row_inputs(settings, row, plan);
    if (!inputs) continue;
    // The limit is worked out per stretch because the outdoor CO₂ can differ by row: with the
    // default rule, 420 ppm outdoors gives 1120 ppm.
    plan.stretches.push_back({.inputs = *inputs, .limit_ppm = limit_of(settings.limit, *inputs)});
  }
  // The reader's errors come before the cells' in the list, so sorting by line interleaves them.
  // Stability keeps the reader's first within a line, then the cells' in column order.
  std::stable_sort(plan.errors.begin(), plan.errors.end(),
                   [](const ScheduleError& a, const ScheduleError& b) { return a.line < b.line; });
  return plan;
}

std::string two_decimals(double value) { return format_two_decimals(value); }

std::string one_decimal(double value) {
  // Leaves infinities and NaN to format_two_decimals, so they look the same as in the other
  // figures.
  if (!std::isfinite(value)) return format_two_decimals(value);
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  return std::string(text, end.ptr);
}

// What the limit is, as the output names it.
std::string limit_text(const LimitRule& rule) {
  std::string text;
  // The outdoor part stays in words because its value can change from stretch to stretch, so the
  // day has no single number for it.
  if (rule.above_outdoor) text = "CO₂ externo + ";
  append_double(text, rule.ppm);
  text += " ppm";
  return text;
}

// The day as the schedule placed it: each stretch's row (times, label) and scenario.
struct DayLayout {
  std::int64_t first_minute = 0;
  // Points into the reading's rows, which must outlive the layout and not be resized. rows[i] and
  // stretches[i] describe the same stretch.
  std::vector<const ScheduleRow*> rows;
  // A view of the plan's stretches, so the plan must outlive the layout too.
  std::span<const DayStretch> stretches;
};

// A table's cells padded to their columns, the first `left` of them to the left, the others to
// the right.
std::string table(const std::vector<std::vector<std::string>>& rows, std::size_t left) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // Rows may differ in length; the widths grow to the longest one seen.
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) {
      // Widths count code points, not bytes: "início" has 6 letters in 7 bytes, and counting bytes
      // would push the columns after it out of line.
      widths[i] = std::max(widths[i], code_points(row[i]));
    }
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      // Cannot wrap below zero, since the first pass made each width at least as large as this
      // cell.
      const std::size_t pad = widths[i] - code_points(row[i]);
      line += "  ";
      if (i >= left) line.append(pad, ' ');
      line += row[i];
      // A left-aligned last column would end the line in padding, so trailing spaces are trimmed
      // below.
      if (i < left) line.append(pad, ' ');
    }
    while (line.ends_with(' ')) line.pop_back();
    text += line;
    text += '\n';
  }
  return text;
}

// A clock time of the day's figures (milliseconds from its start) as the output shows it.
std::string figure_clock(const DayLayout& layout, std::int64_t clock_ms, bool as_end = false) {
  // The division drops part minutes: 90,000 ms into a day that starts at 07:30 shows as 07:31.
  // `as_end` marks a time that closes a span and goes on to clock_text.
  return clock_text(layout.first_minute + clock_ms / 60'000, as_end);
}

std::string day_text(const DaySettings& settings, const DayLayout& layout, const DayRun& day) {
  const std::int64_t first = layout.first_minute;
  // co2 holds the value at the start and then one per minute, so 61 values make 60 minutes. The
  // cast comes first to keep the subtraction signed.
  const std::int64_t minutes = static_cast<std::int64_t>(day.co2.size()) - 1;
  const ReferenceFigures& f = day.figures;
  std::ostringstream out;
  out << "Agenda de " << clock_text(first) << " a " << clock_text(first + minutes, true) << ": ";
  put_count(out, layout.rows.size(), "trecho", "trechos");
  out << ", ";
  put_count(out, minutes, "minuto", "minutos");
  out << ".\nLimite: " << limit_text(settings.limit);
  if (settings.limits == 0) out << " (a referência da ABNT NBR 17037:2023)";
  out << ".\n\nTrechos:\n";
  // The rows pushed below must keep this column order. The 3 given to table aligns the times and
  // the label to the left and the six figures to the right.
  std::vector<std::vector<std::string>> rows = {{"início", "fim", "rótulo", "ocupantes",
                                                 "ACH ajustado", "CO₂ início", "CO₂ fim",
                                                 "CO₂ máximo", "minutos acima"}};
  // One index serves the figures, the rows and the scenarios, so run_day must return its figures
  // in the order of the stretches it was given.
  for (std::size_t i = 0; i < day.stretches.size(); ++i) {
    const ScheduleRow& row = *layout.rows[i];
    const StretchFigures& s = day.stretches[i];
    rows.push_back({clock_text(row.start_minute), clock_text(row.end_minute, true),
                    import::shown(row.label), std::to_string(layout.stretches[i].inputs.occupants),
                    two_decimals(s.ach_adjusted), two_decimals(s.co2_start_ppm),
                    two_decimals(s.co2_end_ppm), two_decimals(s.co2_max_ppm),
                    std::to_string(s.minutes_above)});
  }
  out << table(rows, 3);
  out << "\nO dia:\n";
  out << "  Pico de CO₂: " << two_decimals(f.peak_ppm) << " ppm às "
      << figure_clock(layout, f.peak_clock_ms) << "\n";
  out << "  Média nos minutos ocupados: "
      << (f.flagged_mean_ppm ? two_decimals(*f.flagged_mean_ppm) + " ppm" : "sem minutos ocupados")
      << "\n";
  out << "  Média do dia: " << two_decimals(f.mean_ppm) << " ppm\n";
  out << "  Minutos acima do limite: " << static_cast<std::int64_t>(f.minutes_above);
  // Testing the start alone counts on both ends of the longest span being set together.
  if (f.longest_from_clock_ms) {
    out << " (o maior trecho contínuo: ";
    put_count(out, static_cast<std::int64_t>(f.longest_above_minutes), "minuto", "minutos");
    out << ", de " << figure_clock(layout, *f.longest_from_clock_ms) << " a "
        << figure_clock(layout, *f.longest_to_clock_ms, true) << ")";
  }
  out << "\n  ppm·h acima do limite: " << two_decimals(f.ppm_hours_above) << "\n";
  // Without a value the line is left out here, while day_json writes the key with null.
  if (day.rebreathed_percent) {
    out << "  Fração reinalada: " << one_decimal(*day.rebreathed_percent)
        << " % do ar de cada respiração já foi expirado por alguém na sala.\n";
  }
  return out.str();
}

// JSON has no way to write NaN or infinity, so they become null, the same as a missing value.
void append_json_number(std::string& out, std::optional<double> value) {
  if (value && std::isfinite(*value)) {
    append_double(out, *value);
  } else {
    out += "null";
  }
}

// "key": and its value, after a comma unless it is the first.
void append_key(std::string& out, std::string_view key) {
  // Looking at the last character spares a flag and works for the outer object and each stretch's
  // alike. It holds because no value written here ends in an opening brace; even a label ending in
  // one is followed by its closing quote.
  if (!out.ends_with('{')) out += ',';
  append_json_string(out, key);
  out += ':';
}

std::string day_json(const DaySettings& settings, const DayLayout& layout, const DayRun& day) {
  const ReferenceFigures& f = day.figures;
  // The helpers below append to this one string, so the order of the calls is the order of the
  // keys, and the same helpers fill the stretches' objects.
  std::string out = "{";
  const auto text = [&](std::string_view key, std::string_view value) {
    append_key(out, key);
    append_json_string(out, value);
  };
  const auto number = [&](std::string_view key, std::optional<double> value) {
    append_key(out, key);
    append_json_number(out, value);
  };
  const auto whole = [&](std::string_view key, std::int64_t value) {
    append_key(out, key);
    out += std::to_string(value);
  };
  number("pico_ppm", f.peak_ppm);
  text("pico_horario", figure_clock(layout, f.peak_clock_ms));
  number("media_ocupada_ppm", f.flagged_mean_ppm);
  number("media_dia_ppm", f.mean_ppm);
  whole("minutos_acima_limite", static_cast<std::int64_t>(f.minutes_above));
  whole("maior_trecho_acima_min", static_cast<std::int64_t>(f.longest_above_minutes));
  // Written by hand because the value is either a clock text or null, which neither `text` nor
  // `number` can give.
  append_key(out, "maior_trecho_acima_de");
  if (f.longest_from_clock_ms) {
    append_json_string(out, figure_clock(layout, *f.longest_from_clock_ms));
  } else {
    out += "null";
  }
  append_key(out, "maior_trecho_acima_ate");
  if (f.longest_to_clock_ms) {
    append_json_string(out, figure_clock(layout, *f.longest_to_clock_ms, true));
  } else {
    out += "null";
  }
  number("ppm_h_acima_limite", f.ppm_hours_above);
  number("fracao_reinalada_media_pct", day.rebreathed_percent);
  text("limite", limit_text(settings.limit));
  append_key(out, "trechos");
  out += '[';
  for (std::size_t i = 0; i < day.stretches.size(); ++i) {
    if (i > 0) out += ',';
    out += '{';
    const ScheduleRow& row = *layout.rows[i];
    const StretchFigures& s = day.stretches[i];
    text("inicio", clock_text(row.start_minute));
    text("fim", clock_text(row.end_minute, true));
    text("rotulo", row.label);
    whole("ocupantes", layout.stretches[i].inputs.occupants);
    number("ach_ajustado", s.ach_adjusted);
    number("co2_inicio_ppm", s.co2_start_ppm);
    number("co2_fim_ppm", s.co2_end_ppm);
    number("co2_max_ppm", s.co2_max_ppm);
    whole("minutos_acima_limite", s.minutes_above);
    out += '}';
  }
  out += "]}\n";
  return out;
}

// A number of the series in the dialect: a decimal comma after semicolons.
void append_series_number(std::string& out, double value, bool decimal_comma) {
  // Marks where the number starts, so that the replacement leaves alone the points in labels
  // already written.
  const std::size_t from = out.size();
  append_double(out, value);
  if (decimal_comma)
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), '.', ',');
}

// horario,co2_ppm,rotulo: row j at the day's start + j minutes, labelled with the stretch whose
// minute it ends (row 0, the day's start, with the first).
std::string series_text(const DaySettings& settings, const DayLayout& layout, const DayRun& day) {
  // The dialect is applied while the text is built. to_dialect would not do on the finished text,
  // because it would also change the commas and points inside labels.
  const bool semicolon = settings.csv == OutputDialect::semicolon;
  const char separator = semicolon ? ';' : ',';
  std::string out(csv_start(settings.csv));
  // A rough guess of 32 bytes a row plus the heading, to save reallocations; longer labels just
  // make the string grow.
  out.reserve(out.size() + 32 * day.co2.size() + 64);
  out += semicolon ? "horario;co2_ppm;rotulo\n" : "horario,co2_ppm,rotulo\n";
  std::size_t stretch = 0;
  for (std::size_t j = 0; j < day.co2.size(); ++j) {
    const std::int64_t minute = layout.first_minute + static_cast<std::int64_t>(j);
    // Moves on only once a stretch's end has passed. With stretches 08:00–08:50 and 08:50–09:00,
    // the 08:50 row keeps the first label and 08:51 takes the second. The bound keeps the index on
    // the last row.
    while (j > 0 && stretch + 1 < layout.rows.size() && layout.rows[stretch]->end_minute < minute) {
      ++stretch;
    }
    out += clock_text(minute);
    out += separator;
    append_series_number(out, day.co2[j], semicolon);
    out += separator;
    import::append_csv_field(
        out, layout.rows.empty() ? std::string_view() : layout.rows[stretch]->label, separator);
    out += '\n';
  }
  return out;
}

// Writes to the error stream alone, so a refused schedule puts nothing in the output stream.
void print_errors(const DayPlan& plan, Streams streams) {
  for (const ScheduleError& error : plan.errors) {
    streams.err << import::schedule_error_text(error) << '\n';
  }
  for (const std::string_view message : plan.messages) streams.err << message << '\n';
}

// Reads the schedule from `in`, runs the day, and reports.
int run_day_schedule(const DaySettings& settings, std::istream& in, Streams streams) {
  // Must live until the function returns, because the layout below keeps pointers to its rows.
  const ScheduleReading reading = import::read_schedule(in);
  // The encoding notes come before any test for failure, so they also accompany a schedule that is
  // then refused.
  if (reading.encoding == import::TextEncoding::windows_1252 || reading.switched_to_windows_1252) {
    streams.err << windows_1252_note << '\n';
  }
  if (import::is_utf16(reading.encoding)) streams.err << utf16_note << '\n';
  if (reading.read_failed) return failure(streams, read_failure_message(in));
  if (reading.fatal) return failure(streams, *reading.fatal);
  const DayPlan plan = plan_day(settings, reading);
  // Past this test the rows and the stretches match one for one, which the layout and the reports
  // depend on.
  if (!plan.errors.empty() || !plan.messages.empty()) {
    print_errors(plan, streams);
    return exit_refused;
  }
  DayLayout layout;
  // Counts on read_schedule giving at least one row whenever it reports neither a fatal problem
  // nor an error.
  layout.first_minute = reading.rows.front().start_minute;
  for (const ScheduleRow& row : reading.rows) layout.rows.push_back(&row);
  layout.stretches = plan.stretches;
  DayRun day;
  std::string series;
  // The run and the series both take memory that grows with the day's minutes, so both are inside
  // the try, and running out is reported before anything is written.
  try {
    day = run_day(plan.stretches, plan.co2_initial);
    if (settings.series_path) series = series_text(settings, layout, day);
  } catch (const std::bad_alloc&) {
    streams.err << "Erro: memória insuficiente para simular ";
    put_count(streams.err, reading.rows.back().end_minute - layout.first_minute, "minuto",
              "minutos");
    streams.err << ".\n";
    return exit_usage;
  }
  // An unset path compares unequal to "-", so no separate test is needed. The series takes the
  // report's place; without the return, the report would follow the CSV in the same stream.
  if (settings.series_path == "-") {
    streams.out << series;
    return output_written(streams) ? exit_ok : exit_usage;
  }
  if (settings.series_path) {
    // The series file is written before the report, so a failure here ends the command with no
    // report printed.
    auto written = platform::replace_file(*settings.series_path, series);
    if (const platform::Error* error = platform::error_of(written)) {
      return failure(streams, file_failure("gravar", *settings.series_path, *error));
    }
  }
  streams.out << (settings.json ? day_json(settings, layout, day)
                                : day_text(settings, layout, day));
  return output_written(streams) ? exit_ok : exit_usage;
}

// Lists the files the run will write, for the comparison with the input. A series path of "-" is
// left out because it names a stream, not a file.
std::vector<std::string> written_paths(const DaySettings& settings) {
  std::vector<std::string> paths;
  if (settings.series_path && *settings.series_path != "-") paths.push_back(*settings.series_path);
  if (settings.output_path) paths.push_back(*settings.output_path);
  return paths;
}

int run_day_command(const Invocation& invocation) {
  const Streams streams = invocation.streams;
  DaySettings settings;
  const auto take = [&](const OptionEntry& entry, std::string_view value) {
    return take_option(settings, entry, value);
  };
  const auto take_operand = [&](std::string_view arg) -> std::optional<std::string> {
    if (settings.path_given) return unexpected_argument(arg);
    settings.path = std::string(arg);
    settings.path_given = true;
    return std::nullopt;
  };
  if (const auto problem = parse_invocation(invocation, take, take_operand)) {
    return usage_error(streams, *problem);
  }
  // These combinations can be judged only after the whole command line is parsed, since the
  // options may come in any order.
  if (settings.limits > 1) return usage_error(streams, both_limits);
  if (settings.json && settings.series_path == "-") {
    return usage_error(streams, "As opções --json e --serie - não cabem juntas na saída padrão.");
  }
  if (!settings.path_given) {
    return usage_error(streams, "Falta o arquivo da agenda (ou - para a entrada padrão).");
  }
  // Must outlive file_in, which keeps a pointer to it. It stays empty when the schedule comes from
  // the standard input.
  std::optional<InputBuffer> file_buffer;
  if (!open_input(settings.path, file_buffer, streams)) return exit_usage;
  // With a null buffer this stream cannot be read, but then `in` refers to streams.in and file_in
  // goes unused.
  std::istream file_in(file_buffer ? &*file_buffer : nullptr);
  std::istream& in = file_buffer ? file_in : streams.in;
  // Tested before the schedule is read and before any file is written, since writing onto the
  // input would destroy the schedule.
  if (writes_onto_input(in, written_paths(settings), !settings.output_path)) {
    return failure(streams, same_file_text);
  }
  if (!settings.output_path) return run_day_schedule(settings, in, streams);
  // With --saida the output is gathered in memory and handed over with the status once the run
  // ends, while errors still go straight to the error stream. `--serie -` lands in that file too,
  // because it writes to whatever streams.out is.
  std::ostringstream to_file;
  const int status = run_day_schedule(settings, in, {streams.in, to_file, streams.err});
  return write_output_file(*settings.output_path, std::move(to_file).str(), status, streams);
}

// Rejects the duration option, which row_inputs would otherwise silently overwrite with each row's
// length. nullopt lets any other option through.
std::optional<std::string> refuse(const OptionEntry& entry, std::string_view) {
  if (entry.id == OptionId::field && entry.field == Field::duration) {
    return std::string("A opção --duracao não vale em dia; a agenda dá os horários.");
  }
  return std::nullopt;
}

// The 700 ppm and the state 1 are typed into the text, so it must be edited by hand if
// reference_above_outdoor_ppm or exit_refused changes.
std::string paragraph() {
  return "A agenda é um CSV de um trecho por linha (qualquer separador e codificação que o lote "
         "lê; os nomes do cabeçalho valem como no lote), com as colunas inicio e fim (HH:MM, "
         "obrigatórias; o fim de uma linha é o início da seguinte; um trecho pode terminar às "
         "24:00, e a linha seguinte às 00:00 segue no dia seguinte, até sete dias) e, se "
         "quiser, rotulo (texto livre), ocupantes, abertura-porta, abertura-janela, "
         "ar-condicionado (sim ou nao), ach e co2-externo. Coluna ausente ou célula vazia: o "
         "valor da opção ou, sem ela, o texto inicial do formulário; valem todas as opções de "
         "um cenário menos --duracao, e também --json, --serie ARQUIVO (horario,co2_ppm,rotulo "
         "minuto a minuto; - escreve só a série), --saida e --saida-csv. Cada minuto é simulado "
         "com os valores do trecho em que cai, e o CO₂ passa de um trecho ao seguinte. A saída "
         "dá uma linha por trecho e, do dia, o pico e sua hora, a média nos minutos ocupados "
         "(ocupantes acima de zero) e no dia todo, os minutos acima do limite e o maior trecho "
         "contínuo acima dele, os ppm·h acima do limite e a fração reinalada média nos minutos "
         "ocupados, (C − C_ext) / 38 000. O limite de cada minuto é, sem opção de limite, o CO₂ "
         "externo do seu trecho + 700 ppm (a referência da ABNT NBR 17037:2023). Uma agenda "
         "recusada dá só os erros, cada um com a sua linha, e o estado 1.";
}

constexpr HelpSection sections[] = {
    {.title = "Dia (AGENDA.csv: os trechos de um dia; - lê a entrada padrão):",
     .paragraph = paragraph}};

}  // namespace

// A const object at namespace scope has internal linkage by default; `extern` lets other source
// files refer to this one, which is also why it stands outside the unnamed namespace.
extern const CommandEntry day_command = {.word = "dia",
                                         .usage = "dia [OPÇÕES] AGENDA.csv",
                                         .summary = "simula um dia de aula, trecho a trecho",
                                         .sections = sections,
                                         .only_here = "para dia",
                                         .refuse = refuse,
                                         .run = run_day_command};

}  // namespace orvasta::cli
