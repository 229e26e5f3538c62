#pragma once
// The scenario of one run, the minute-by-minute model and its four-line summary.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/fields.h"
#include "model/series.h"

namespace orvasta {

// The two modes, named by their display texts. The mode only names the run: both modes
// follow the same equation.
enum class SimulationMode { acumulo, dispersao };

std::string_view mode_text(SimulationMode mode);  // "Acúmulo" or "Dispersão"
std::optional<SimulationMode> mode_from_text(std::string_view text);

struct ScenarioInputs {
  double volume = 0;        // m³
  double ach = 0;           // air changes per hour
  double door_area = 0;     // m²
  double window_area = 0;   // m²
  double door_open = 0;     // open fraction (typed percentage / 100)
  double window_open = 0;   // open fraction (typed percentage / 100)
  double co2_external = 0;  // ppm
  double co2_initial = 0;   // ppm, at minute 0
  std::int64_t occupants = 0;
  std::int64_t minutes = 0;  // duration, whole minutes
  double co2_rate = 0;       // litres of CO₂ per hour per person
  SimulationMode mode = SimulationMode::acumulo;
  bool ac_on = false;
};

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

// A refusal: why a scenario gives no results, and the message the results box shows for it.
struct ScenarioError {
  enum class Kind {
    parse,     // a text that does not read as its kind of number
    duration,  // a duration outside 1..longest_duration_minutes
    volume,    // a volume of zero
  };
  Kind kind = Kind::parse;
  std::string_view message = parse_error_message;  // one constant per kind
};

ScenarioError refusal(ScenarioError::Kind kind);

inline constexpr std::int64_t longest_duration_minutes = 1'000'000;

// Reads the eleven texts; gives a complete record or the parse error, never a partial record.
[[nodiscard]] std::variant<ScenarioInputs, ScenarioError> parse_inputs(const FieldTexts& texts,
                                                                       SimulationMode mode,
                                                                       bool ac_on);

// Why a parsed scenario cannot be run (duration outside 1..1,000,000, zero volume), if it can't.
[[nodiscard]] std::optional<ScenarioError> check_runnable(const ScenarioInputs& inputs);

// Pure: same input, same bits. Safe for any scenario: a duration below 1 gives the initial
// point alone; one that passed check_runnable gives minutes + 1 points.
[[nodiscard]] SimulationResult run_model(const ScenarioInputs& inputs);

// The summary: a leading line break, four indented lines, and four trailing spaces.
[[nodiscard]] std::string format_result_text(const ScenarioInputs& inputs,
                                             const SimulationResult& result);

}  // namespace orvasta
