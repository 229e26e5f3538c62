#include "scenario.h"

#include "number_text.h"

namespace orvasta {

std::string_view mode_text(SimulationMode mode) {
  return mode == SimulationMode::dispersao ? "Dispersão" : "Acúmulo";
}

std::optional<SimulationMode> mode_from_text(std::string_view text) {
  if (text == mode_text(SimulationMode::acumulo)) return SimulationMode::acumulo;
  if (text == mode_text(SimulationMode::dispersao)) return SimulationMode::dispersao;
  return std::nullopt;
}

std::variant<ScenarioInputs, ScenarioError> parse_inputs(const ScenarioTexts& texts,
                                                         SimulationMode mode, bool ac_on) {
  // Read in this order; the first text that fails ends the reading. Every failure gives the
  // same message, so the order only matters for which text is read first.
  const auto volume = read_real(texts.volume);
  if (!volume) return ScenarioError{std::string(parse_error_message)};
  const auto ach = read_real(texts.ach);
  if (!ach) return ScenarioError{std::string(parse_error_message)};
  const auto door_area = read_real(texts.door_area);
  if (!door_area) return ScenarioError{std::string(parse_error_message)};
  const auto window_area = read_real(texts.window_area);
  if (!window_area) return ScenarioError{std::string(parse_error_message)};
  const auto door_open = read_real(texts.door_open);
  if (!door_open) return ScenarioError{std::string(parse_error_message)};
  const auto window_open = read_real(texts.window_open);
  if (!window_open) return ScenarioError{std::string(parse_error_message)};
  const auto co2_external = read_real(texts.co2_external);
  if (!co2_external) return ScenarioError{std::string(parse_error_message)};
  const auto co2_initial = read_real(texts.co2_initial);
  if (!co2_initial) return ScenarioError{std::string(parse_error_message)};
  const auto occupants = read_whole(texts.occupants);
  if (!occupants) return ScenarioError{std::string(parse_error_message)};
  const auto minutes = read_whole(texts.minutes);
  if (!minutes) return ScenarioError{std::string(parse_error_message)};
  const auto co2_rate = read_real(texts.co2_rate);
  if (!co2_rate) return ScenarioError{std::string(parse_error_message)};

  ScenarioInputs inputs;
  inputs.volume = *volume;
  inputs.ach = *ach;
  inputs.door_area = *door_area;
  inputs.window_area = *window_area;
  // The percentages are divided by 100, not multiplied by 0.01: the two differ in the last bit.
  inputs.door_open = *door_open / 100;
  inputs.window_open = *window_open / 100;
  inputs.co2_external = *co2_external;
  inputs.co2_initial = *co2_initial;
  inputs.occupants = *occupants;
  inputs.minutes = *minutes;
  inputs.co2_rate = *co2_rate;
  inputs.mode = mode;
  inputs.ac_on = ac_on;
  return inputs;
}

std::optional<ScenarioError> check_runnable(const ScenarioInputs& inputs) {
  if (inputs.minutes < 1 || inputs.minutes > longest_duration_minutes) {
    return ScenarioError{std::string(duration_error_message)};
  }
  if (inputs.volume == 0) return ScenarioError{std::string(volume_error_message)};
  return std::nullopt;
}

SimulationResult run_model(const ScenarioInputs& inputs) {
  SimulationResult result;

  // Each step is rounded on its own, in this order (the model is built without contraction).
  double ach_adjusted = inputs.ach;
  ach_adjusted = ach_adjusted + (inputs.door_open * inputs.door_area) * 0.1;
  ach_adjusted = ach_adjusted + (inputs.window_open * inputs.window_area) * 0.1;
  if (inputs.ac_on) ach_adjusted = ach_adjusted + 0.1;
  result.ach_adjusted = ach_adjusted;

  const double occupants = static_cast<double>(inputs.occupants);
  const double minutes = static_cast<double>(inputs.minutes);
  const double generation_rate = ((inputs.co2_rate * occupants) * 1000) / inputs.volume;  // ppm/h
  result.co2_generation_rate = generation_rate;
  result.co2_generation_total = generation_rate * (minutes / 60);

  // The grid is the whole minutes 0..minutes, so its step is exactly 1.
  const auto points = static_cast<std::size_t>(inputs.minutes) + 1;
  result.time_steps.resize(points);
  double* const minute = result.time_steps.data();
  for (std::size_t i = 0; i < points; ++i) minute[i] = static_cast<double>(i);
  result.dt = minute[1] - minute[0];

  // Written through a plain pointer into a sized series: with push_back the concentration
  // was kept on the stack around the growth path, lengthening every step's dependency chain.
  const double dt = result.dt;
  const double external = inputs.co2_external;
  const double generation_per_minute = generation_rate / 60;
  result.co2.resize(points);
  double* const co2 = result.co2.data();
  double concentration = inputs.co2_initial;
  co2[0] = concentration;
  for (std::size_t i = 1; i < points; ++i) {
    const double dC_dt = generation_per_minute - ((ach_adjusted * (concentration - external)) / 60);
    concentration = concentration + dC_dt * dt;
    co2[i] = concentration;
  }

  result.co2_final = result.co2.back();
  result.co2_increment_per_minute = generation_rate / 60;
  return result;
}

std::string format_result_text(const ScenarioInputs& inputs, const SimulationResult& result) {
  std::string text = "\n";
  text += "    - Concentração inicial de CO₂: " + format_two_decimals(inputs.co2_initial) + " ppm\n";
  text += "    - Concentração final de CO₂: " + format_two_decimals(result.co2_final) + " ppm\n";
  text += "    - Total de CO₂ gerado pela respiração: " +
          format_two_decimals(result.co2_generation_total) + " ppm\n";
  text += "    - Taxa de aumento de CO₂: " + format_two_decimals(result.co2_increment_per_minute) +
          " ppm/min\n";
  text += "    ";
  return text;
}

}  // namespace orvasta
