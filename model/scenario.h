#pragma once
// The scenario of one run, the minute-by-minute model and its four-line summary.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/fields.h"
#include "model/inputs.h"
#include "model/series.h"

namespace orvasta {

std::string_view mode_text(SimulationMode mode);  // "Acúmulo" or "Dispersão"

struct SimulationResult {
  double ach_adjusted = 0;          // changes per hour
  double co2_generation_rate = 0;   // ppm per hour
  double co2_generation_total = 0;  // ppm over the whole duration
  // ppm at each whole minute 0, 1, ..., minutes: the time grid is the index, with a step of
  // exactly one minute, so it is not stored.
  Series co2;
  double co2_final = 0;                 // ppm
  double co2_increment_per_minute = 0;  // ppm per minute
};

inline constexpr std::string_view parse_error_message =
    "Erro: Insira valores válidos em todos os campos.";
inline constexpr std::string_view duration_error_message =
    "Erro: A duração da simulação deve estar entre 1 e 1000000 minutos.";
inline constexpr std::string_view volume_error_message =
    "Erro: O volume do ambiente deve ser diferente de zero.";

// A refusal: why a scenario gives no results, as the message the results box shows for it.
struct ScenarioError {
  std::string_view message = parse_error_message;  // one of the three messages above
  std::optional<Field> field;                      // the first field that did not read
};

inline constexpr std::int64_t longest_duration_minutes = 1'000'000;

// Reads the eleven texts; gives a complete record or the parse error, never a partial record.
[[nodiscard]] std::variant<ScenarioInputs, ScenarioError> parse_inputs(const FieldTexts& texts,
                                                                       SimulationMode mode,
                                                                       bool ac_on);

// Why a parsed scenario cannot be run (duration outside 1..1,000,000, zero volume), if it can't.
[[nodiscard]] std::optional<ScenarioError> check_runnable(const ScenarioInputs& inputs);

// The rates a run is made of, rounded as run_model rounds them: every step of the run is
//   concentration + (generation_per_minute - (ach_adjusted * (concentration - co2_external)) / 60)
// with each operation rounded on its own, in that order.
struct RunRates {
  double ach_adjusted = 0;           // changes per hour
  double generation_rate = 0;        // ppm per hour
  double generation_per_minute = 0;  // ppm per minute
};
[[nodiscard]] RunRates run_rates(const ScenarioInputs& inputs);

// One minute of the model from `concentration` (ppm), by the rates above and the outdoor level:
// the step run_model takes, and every other run that must give its bits. The caller is built
// with orvasta_fp_rules, so that no operation is fused with the next.
[[nodiscard]] inline double step_minute(double concentration, double generation_per_minute,
                                        double ach_adjusted, double co2_external) {
  const double dC_dt =
      generation_per_minute - ((ach_adjusted * (concentration - co2_external)) / 60);
  // The step is one minute: dC_dt is the whole change.
  return concentration + dC_dt;
}

// Pure: same input, same bits. Safe for any scenario: a duration below 1 gives the initial
// point alone; one that passed check_runnable gives minutes + 1 points.
[[nodiscard]] SimulationResult run_model(const ScenarioInputs& inputs);

// The summary: a leading line break, four indented lines, and four trailing spaces.
[[nodiscard]] std::string format_result_text(const ScenarioInputs& inputs,
                                             const SimulationResult& result);

}  // namespace orvasta
