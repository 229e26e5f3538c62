#pragma once
// The scenario of one run, the minute-by-minute model and its four-line summary.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvasta {

// The two modes, named by their display texts. The mode only names the run: both modes
// follow the same equation.
enum class SimulationMode { acumulo, dispersao };

std::string_view mode_text(SimulationMode mode);  // "Acúmulo" or "Dispersão"
std::optional<SimulationMode> mode_from_text(std::string_view text);

// The eleven texts of the form, as typed, one per numeric field.
struct ScenarioTexts {
  std::string volume;
  std::string ach;
  std::string door_area;
  std::string window_area;
  std::string door_open;
  std::string window_open;
  std::string co2_external;
  std::string co2_initial;
  std::string occupants;
  std::string minutes;
  std::string co2_rate;
};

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
  double ach_adjusted = 0;              // changes per hour
  double co2_generation_rate = 0;       // ppm per hour
  double co2_generation_total = 0;      // ppm over the whole duration
  std::vector<double> time_steps;       // minutes 0, 1, ..., minutes
  double dt = 0;                        // minutes, always 1.0
  std::vector<double> co2;              // ppm at each grid point
  double co2_final = 0;                 // ppm
  double co2_increment_per_minute = 0;  // ppm per minute
};

// A refusal, with the message the results box shows.
struct ScenarioError {
  std::string message;
};

inline constexpr std::string_view parse_error_message =
    "Erro: Insira valores válidos em todos os campos.";
inline constexpr std::string_view duration_error_message =
    "Erro: A duração da simulação deve estar entre 1 e 1000000 minutos.";
inline constexpr std::string_view volume_error_message =
    "Erro: O volume do ambiente deve ser diferente de zero.";

inline constexpr std::int64_t longest_duration_minutes = 1'000'000;

// Reads the eleven texts; gives a complete record or the parse error, never a partial record.
std::variant<ScenarioInputs, ScenarioError> parse_inputs(const ScenarioTexts& texts,
                                                         SimulationMode mode, bool ac_on);

// Why a parsed scenario cannot be run (duration outside 1..1,000,000, zero volume), if it can't.
std::optional<ScenarioError> check_runnable(const ScenarioInputs& inputs);

// Requires a scenario that passed check_runnable. Pure: same input, same bits.
SimulationResult run_model(const ScenarioInputs& inputs);

// The summary: a leading line break, four indented lines, and four trailing spaces.
std::string format_result_text(const ScenarioInputs& inputs, const SimulationResult& result);

}  // namespace orvasta
