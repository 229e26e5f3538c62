#pragma once
// One scenario of the command line as texts, its run, the figures derived from the run, and
// the row that reports it, as CSV or as a JSON object. The option of each field and the batch
// column of each field have the same name, the field table's.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/messages.h"
#include "import/text.h"
#include "model/fields.h"
#include "model/figures.h"
#include "model/lanes.h"
#include "model/scenario.h"

namespace orvasta::cli {

inline constexpr std::string_view mode_name = "modo";
inline constexpr std::string_view ac_name = "ar-condicionado";

// The input columns: the eleven fields in form order, then the mode and the air-conditioning.
inline constexpr std::size_t input_column_count = field_count + 2;
inline constexpr std::size_t mode_column = field_count;
inline constexpr std::size_t ac_column = field_count + 1;
std::string_view input_column_name(std::size_t column);

// The columns after the inputs, in order: the five figures, then the refusal's message.
enum class ResultColumn { co2_final, co2_max, co2_steady, minutes_to_limit, outdoor_air, error };
inline constexpr std::array<std::string_view, 6> result_column_names = {
    "co2_final_ppm",      "co2_max_ppm",           "co2_estacionario_ppm",
    "minutos_ate_limite", "ar_externo_l_s_pessoa", "erro"};
constexpr std::string_view result_column_name(ResultColumn column) {
  return result_column_names[static_cast<std::size_t>(column)];
}

inline constexpr double default_limit_ppm = 1000;

// The column of the limit each row's minutos_ate_limite is counted against, just before that
// column, when the limit is set above the outdoor level.
inline constexpr std::string_view limit_column_name = "limite_ppm";

// The limit of minutos_ate_limite: a level, or an amount above the scenario's outdoor level
// (the reference of ABNT NBR 17037:2023 is 700 ppm above it).
struct LimitRule {
  double ppm = default_limit_ppm;
  bool above_outdoor = false;
};

// The rule's level for a scenario.
double limit_of(const LimitRule& rule, const ScenarioInputs& inputs);

inline constexpr std::string_view mode_error_message =
    "Erro: O modo deve ser acumulo ou dispersao.";
inline constexpr std::string_view ac_error_message = "Erro: O ar-condicionado deve ser sim ou nao.";

// "acumulo" or "dispersao", also with their accents and in any case ("Acúmulo", "DISPERSÃO");
// white space at either end is ignored.
std::optional<SimulationMode> read_mode(std::string_view text);
std::string_view mode_word(SimulationMode mode);  // "acumulo" or "dispersao"

// "sim" or "nao" ("não"), in any case, or "1" or "0".
std::optional<bool> read_ac(std::string_view text);
inline std::string_view ac_word(bool ac_on) { return ac_on ? "sim" : "nao"; }

// The texts of one scenario. Empty mode and air-conditioning texts take the form's choice
// (accumulation, no air-conditioning); the field texts are read as they stand.
struct ScenarioTexts {
  FieldTexts fields;
  std::string mode;
  std::string ac;
  // The field's text had its one comma read as a decimal point: a text that reads as no number
  // is shown with its comma back, as it was given.
  PerField<bool> comma_read{};
};

ScenarioTexts default_scenario_texts();

// One scenario read and run: the run and its figures, or the message that refuses it.
struct Evaluation {
  std::string_view error;  // empty when the scenario ran
  ScenarioInputs inputs;
  // The run's figures; its series is never kept (empty): the minutes go to a MinuteSink.
  SimulationResult result;
  Figures figures;
  double limit_ppm = default_limit_ppm;  // the limit the run was given
};

// The scenario read: its inputs, or the message that refuses it; nothing is run yet.
Evaluation read_scenario(const ScenarioTexts& texts);

// Runs a scenario read_scenario accepted a stretch of minutes at a time, each stretch from the
// one before's last concentration: the very steps of one run_model call, bit for bit, with
// never more than a stretch in memory, whatever the duration. Every stretch goes to `minutes`
// when given.
void run_scenario(Evaluation& evaluation, double limit_ppm, const MinuteSink& minutes = {});
// The same with the rule's limit for the scenario.
void run_scenario(Evaluation& evaluation, const LimitRule& limit, const MinuteSink& minutes = {});

// Both: the scenario read and, if accepted, run.
Evaluation evaluate(const ScenarioTexts& texts, double limit_ppm);
Evaluation evaluate(const ScenarioTexts& texts, const LimitRule& limit);

// A row of the batch's output, also the keys and values of the single scenario's JSON.
struct ReportRow {
  std::array<std::string, input_column_count> inputs;  // as read, the mode and flag as words
  std::optional<Figures> figures;                      // none for a refused scenario
  std::string error;
  bool limit_column = false;        // the row carries limite_ppm
  std::optional<double> limit_ppm;  // none for a refused scenario
};

// With `limit_column`, the row carries the limit its scenario ran with.
ReportRow report_row(const ScenarioTexts& texts, const Evaluation& evaluation,
                     bool limit_column = false);

// Whether `text` reads as a number of the field's kind, whatever its range.
bool reads_as_number(Field field, std::string_view text);

// How the batch's rows are written: the separator, and with decimal_comma the numbers (the
// figures, and the field texts with one point that read as numbers) with a decimal comma; the
// limit's column.
struct RowFormat {
  char separator = ',';
  bool decimal_comma = false;
  bool limit_column = false;
};

void append_header_csv(std::string& out, const RowFormat& format = {});
void append_row_csv(std::string& out, const ReportRow& row, const RowFormat& format = {});
// The same bytes as append_row_csv(out, report_row(texts, evaluation, format.limit_column),
// format), without building the row.
void append_row_csv(std::string& out, const ScenarioTexts& texts, const Evaluation& evaluation,
                    const RowFormat& format = {});
// One line: the object and its LF. Figures that are not finite, and absent ones, are null.
void append_row_json(std::string& out, const ReportRow& row);

}  // namespace orvasta::cli
