#include "cli/scenario_row.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "cli/messages.h"
#include "import/csv.h"
#include "import/text.h"
#include "model/number_text.h"

namespace orvasta::cli {

using namespace orvasta::import;
namespace {

// One figure of a report row: a real or a whole number, or none.
struct FigureCell {
  // At most one of the two numbers is set. With neither, the cell is empty in CSV and null in
  // JSON.
  ResultColumn column;
  std::optional<double> real;
  std::optional<std::int64_t> whole;
};

// The five figures in column order; all of them none for a refused scenario.
std::array<FigureCell, 5> figure_cells(const std::optional<Figures>& f) {
  // The order must be that of result_column_names, because a CSV row places its figures by
  // position alone. The steady level, the minutes and the outdoor air may be none even for a
  // scenario that ran.
  return {{
      {ResultColumn::co2_final, f ? std::optional(f->co2_final) : std::nullopt, {}},
      {ResultColumn::co2_max, f ? std::optional(f->co2_max) : std::nullopt, {}},
      {ResultColumn::co2_steady, f ? f->co2_steady : std::nullopt, {}},
      {ResultColumn::minutes_to_limit, {}, f ? f->minutes_to_limit : std::nullopt},
      {ResultColumn::outdoor_air, f ? f->outdoor_air_per_person : std::nullopt, {}},
  }};
}

// A field's text as it was given: a number, or a text whose comma was read as a decimal point,
// which is no number, with its comma back. A scenario that ran read every field as a number.
std::string given_text(const ScenarioTexts& texts, Field field, bool ran) {
  const std::string& text = texts.fields[field];
  if (ran || !texts.comma_read[field] || reads_as_number(field, text)) return text;
  return decimal_comma_text(text);
}

// The mode and the flag as the words they read as; a text that does not read stays as given.
std::string_view mode_text(const std::string& given) {
  // An empty text stands for the same default that read_scenario uses, so the row shows the mode
  // that was run. A text that does not read is returned as a view of `given`, which must outlive
  // it.
  const auto mode = given.empty() ? std::optional(SimulationMode::acumulo) : read_mode(given);
  return mode ? mode_word(*mode) : std::string_view(given);
}

std::string_view ac_text(const std::string& given) {
  const auto ac = given.empty() ? std::optional(false) : read_ac(given);
  return ac ? ac_word(*ac) : std::string_view(given);
}

}  // namespace

bool reads_as_number(Field field, std::string_view text) {
  return kind_of(field) == FieldKind::whole ? read_whole(text).has_value()
                                            : read_real(text).has_value();
}

// The mode and the flag are tested first, since they have no entry in all_fields. `column` must be
// below input_column_count.
std::string_view input_column_name(std::size_t column) {
  if (column == mode_column) return mode_name;
  if (column == ac_column) return ac_name;
  return field_table[all_fields[column]].option;
}

std::optional<SimulationMode> read_mode(std::string_view text) {
  const std::u32string word = fold_name(text);
  if (word == U"acumulo") return SimulationMode::acumulo;
  if (word == U"dispersao") return SimulationMode::dispersao;
  return std::nullopt;
}

std::string_view mode_word(SimulationMode mode) {
  return mode == SimulationMode::dispersao ? "dispersao" : "acumulo";
}

std::optional<bool> read_ac(std::string_view text) {
  const std::u32string word = fold_name(text);
  if (word == U"sim" || word == U"1") return true;
  if (word == U"nao" || word == U"0") return false;
  return std::nullopt;
}

ScenarioTexts default_scenario_texts() {
  ScenarioTexts texts;
  for (const Field field : all_fields) texts.fields[field] = default_field_texts[field];
  return texts;
}

// Checks the mode, then the flag, then the fields, then whether the inputs can be run, and reports
// the first refusal only. The inputs are stored before the last check, so they may be filled in
// for a refused scenario: callers must go by the error, not by the inputs.
Evaluation read_scenario(const ScenarioTexts& texts) {
  Evaluation evaluation;
  SimulationMode mode = SimulationMode::acumulo;
  bool ac_on = false;
  if (!texts.mode.empty()) {
    const auto read = read_mode(texts.mode);
    if (!read) {
      evaluation.error = mode_error_message;
      return evaluation;
    }
    mode = *read;
  }
  if (!texts.ac.empty()) {
    const auto read = read_ac(texts.ac);
    if (!read) {
      evaluation.error = ac_error_message;
      return evaluation;
    }
    ac_on = *read;
  }
  auto parsed = parse_inputs(texts.fields, mode, ac_on);
  if (const auto* error = std::get_if<ScenarioError>(&parsed)) {
    evaluation.error = error->message;
    return evaluation;
  }
  evaluation.inputs = std::get<ScenarioInputs>(parsed);
  if (const auto refusal = check_runnable(evaluation.inputs)) {
    evaluation.error = refusal->message;
  }
  return evaluation;
}

// Does not look at the error, so it must be called only after read_scenario accepted the texts.
// The limit is kept in the evaluation for the limit column.
void run_scenario(Evaluation& evaluation, double limit_ppm, const MinuteSink& minutes) {
  evaluation.limit_ppm = limit_ppm;
  RunSummary summary = summarize_by_stretches(evaluation.inputs, limit_ppm, minutes);
  evaluation.result = std::move(summary.result);
  evaluation.figures = summary.figures;
}

// With 700 above outdoor and a co2_external of 400 the limit is 1100; a fixed rule of 1000 gives
// 1000 whatever the outdoor value. It needs parsed inputs, so it comes after read_scenario.
double limit_of(const LimitRule& rule, const ScenarioInputs& inputs) {
  return rule.above_outdoor ? inputs.co2_external + rule.ppm : rule.ppm;
}

void run_scenario(Evaluation& evaluation, const LimitRule& limit, const MinuteSink& minutes) {
  run_scenario(evaluation, limit_of(limit, evaluation.inputs), minutes);
}

Evaluation evaluate(const ScenarioTexts& texts, double limit_ppm) {
  Evaluation evaluation = read_scenario(texts);
  if (evaluation.error.empty()) run_scenario(evaluation, limit_ppm);
  return evaluation;
}

Evaluation evaluate(const ScenarioTexts& texts, const LimitRule& limit) {
  Evaluation evaluation = read_scenario(texts);
  if (evaluation.error.empty()) run_scenario(evaluation, limit);
  return evaluation;
}

ReportRow report_row(const ScenarioTexts& texts, const Evaluation& evaluation, bool limit_column) {
  ReportRow row;
  row.limit_column = limit_column;
  for (std::size_t i = 0; i < field_count; ++i) {
    row.inputs[i] = given_text(texts, all_fields[i], evaluation.error.empty());
  }
  row.inputs[mode_column] = mode_text(texts.mode);
  row.inputs[ac_column] = ac_text(texts.ac);
  if (evaluation.error.empty()) {
    row.figures = evaluation.figures;
    if (limit_column) row.limit_ppm = evaluation.limit_ppm;
  } else {
    row.error = evaluation.error;
  }
  return row;
}

// Each input name is followed by a separator, and the results have theirs in between, so the line
// does not end in one. The limit column's place is tested in the same way in append_csv_row; the
// two must change together or the headings shift against the cells.
void append_header_csv(std::string& out, const RowFormat& format) {
  for (std::size_t i = 0; i < input_column_count; ++i) {
    out += input_column_name(i);
    out += format.separator;
  }
  for (std::size_t i = 0; i < result_column_names.size(); ++i) {
    if (i > 0) out += format.separator;
    if (format.limit_column && i == static_cast<std::size_t>(ResultColumn::minutes_to_limit)) {
      out += limit_column_name;
      out += format.separator;
    }
    out += result_column_names[i];
  }
  out += '\n';
}

namespace {

// A CSV row from its parts: the input columns' texts, the figures (none for a refused
// scenario), the limit and the refusal's message. Both ways of writing a row go through here.
void append_csv_row(std::string& out,
                    const std::array<std::string_view, input_column_count>& inputs,
                    const std::optional<Figures>& figures, const std::optional<double>& limit_ppm,
                    std::string_view error, const RowFormat& format) {
  const char separator = format.separator;
  // A scenario that ran read every field as a number.
  const bool ran = error.empty();
  for (std::size_t i = 0; i < input_column_count; ++i) {
    const std::string_view input = inputs[i];
    // A number is written in the output's dialect; a text that reads as none, as it was given.
    if (format.decimal_comma && i < field_count && (ran || reads_as_number(all_fields[i], input))) {
      append_csv_field(out, decimal_comma_text(input), separator);
    } else {
      append_csv_field(out, input, separator);
    }
    out += separator;
  }
  // A figure that is not finite is written as it reads back: nan, inf or -inf.
  const auto append_real = [&](double value) {
    const std::size_t at = out.size();
    append_double(out, value);
    if (format.decimal_comma) std::replace(out.begin() + std::ptrdiff_t(at), out.end(), '.', ',');
  };
  for (const FigureCell& cell : figure_cells(figures)) {
    if (format.limit_column && cell.column == ResultColumn::minutes_to_limit) {
      if (limit_ppm) append_real(*limit_ppm);
      out += separator;
    }
    if (cell.real) append_real(*cell.real);
    if (cell.whole) out += std::to_string(*cell.whole);
    out += separator;
  }
  append_csv_field(out, error, separator);
  out += '\n';
}

}  // namespace

void append_row_csv(std::string& out, const ReportRow& row, const RowFormat& format) {
  std::array<std::string_view, input_column_count> inputs;
  for (std::size_t i = 0; i < input_column_count; ++i) inputs[i] = row.inputs[i];
  append_csv_row(out, inputs, row.figures, row.limit_ppm, row.error, format);
}

void append_row_csv(std::string& out, const ScenarioTexts& texts, const Evaluation& evaluation,
                    const RowFormat& format) {
  const bool ran = evaluation.error.empty();
  // A refused scenario whose commas were read as decimal points may give some back: rare
  // enough to build its row.
  if (!ran &&
      std::find(texts.comma_read.begin(), texts.comma_read.end(), true) != texts.comma_read.end()) {
    append_row_csv(out, report_row(texts, evaluation, format.limit_column), format);
    return;
  }
  std::array<std::string_view, input_column_count> inputs;
  for (std::size_t i = 0; i < field_count; ++i) inputs[i] = texts.fields[all_fields[i]];
  // The mode and the flag as report_row words them. A scenario that ran read both, as its
  // inputs hold them, so they are not read again.
  inputs[mode_column] = ran ? mode_word(evaluation.inputs.mode) : mode_text(texts.mode);
  inputs[ac_column] = ran ? ac_word(evaluation.inputs.ac_on) : ac_text(texts.ac);
  std::optional<Figures> figures;
  std::optional<double> limit_ppm;
  if (ran) {
    figures = evaluation.figures;
    if (format.limit_column) limit_ppm = evaluation.limit_ppm;
  }
  append_csv_row(out, inputs, figures, limit_ppm, evaluation.error, format);
}

// Writes one object on one line. Input columns are strings, even the numeric ones, because they
// hold the text as given.
void append_row_json(std::string& out, const ReportRow& row) {
  out += '{';
  const auto key = [&](std::string_view name) {
    append_json_string(out, name);
    out += ':';
  };
  for (std::size_t i = 0; i < input_column_count; ++i) {
    key(input_column_name(i));
    append_json_string(out, row.inputs[i]);
    out += ',';
  }
  for (const FigureCell& cell : figure_cells(row.figures)) {
    if (row.limit_column && cell.column == ResultColumn::minutes_to_limit) {
      key(limit_column_name);
      // JSON has no way to write nan or infinity, so such a number becomes null here, while the
      // CSV row keeps it.
      if (row.limit_ppm && std::isfinite(*row.limit_ppm)) {
        append_double(out, *row.limit_ppm);
      } else {
        out += "null";
      }
      out += ',';
    }
    key(result_column_name(cell.column));
    if (cell.real && std::isfinite(*cell.real)) {
      append_double(out, *cell.real);
    } else if (cell.whole) {
      out += std::to_string(*cell.whole);
    } else {
      out += "null";
    }
    out += ',';
  }
  // The error closes every object, so the figures before it can each end in a comma. Null means
  // that the scenario ran.
  key(result_column_name(ResultColumn::error));
  if (row.error.empty()) {
    out += "null";
  } else {
    append_json_string(out, row.error);
  }
  out += "}\n";
}

}  // namespace orvasta::cli
