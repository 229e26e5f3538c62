#include "model/scenario.h"

#include "model/number_text.h"

namespace orvasta {

std::string_view mode_text(SimulationMode mode) {
  return mode == SimulationMode::dispersao ? "Dispersão" : "Acúmulo";
}

std::variant<ScenarioInputs, ScenarioError> parse_inputs(const FieldTexts& texts,
                                                         SimulationMode mode, bool ac_on) {
  // The first text that fails ends the reading; every failure gives the same message, so the
  // order of reading has no visible effect. Nothing is handed out before all eleven have read.
  ScenarioInputs inputs;
  for (const Field field : all_fields) {
    const std::string& text = texts[field];
    const FieldDescription& target = field_table[field];
    switch (target.kind) {
      case FieldKind::whole: {
        const auto value = read_whole(text);
        if (!value) return ScenarioError{parse_error_message, field};
        inputs.*target.whole = *value;
        break;
      }
      case FieldKind::real:
      case FieldKind::percentage: {
        const auto value = read_real(text);
        if (!value) return ScenarioError{parse_error_message, field};
        // A percentage is divided by 100, not multiplied by 0.01: the two differ in the last
        // bit.
        inputs.*target.real = target.kind == FieldKind::percentage ? *value / 100 : *value;
        break;
      }
    }
  }
  inputs.mode = mode;
  inputs.ac_on = ac_on;
  return inputs;
}

std::optional<ScenarioError> check_runnable(const ScenarioInputs& inputs) {
  if (inputs.minutes < 1 || inputs.minutes > longest_duration_minutes) {
    return ScenarioError{duration_error_message, std::nullopt};
  }
  if (inputs.volume == 0) return ScenarioError{volume_error_message, std::nullopt};
  return std::nullopt;
}

RunRates run_rates(const ScenarioInputs& inputs) {
  RunRates rates;
  // Each step is rounded on its own, in this order (the model is built without contraction).
  double ach_adjusted = inputs.ach;
  ach_adjusted = ach_adjusted + (inputs.door_open * inputs.door_area) * 0.1;
  ach_adjusted = ach_adjusted + (inputs.window_open * inputs.window_area) * 0.1;
  if (inputs.ac_on) ach_adjusted = ach_adjusted + 0.1;
  rates.ach_adjusted = ach_adjusted;

  const double occupants = static_cast<double>(inputs.occupants);
  rates.generation_rate = ((inputs.co2_rate * occupants) * 1000) / inputs.volume;  // ppm/h
  rates.generation_per_minute = rates.generation_rate / 60;
  return rates;
}

SimulationResult run_model(const ScenarioInputs& inputs) {
  SimulationResult result;
  const RunRates rates = run_rates(inputs);
  const double ach_adjusted = rates.ach_adjusted;
  result.ach_adjusted = ach_adjusted;
  const double generation_rate = rates.generation_rate;
  result.co2_generation_rate = generation_rate;
  const double minutes = static_cast<double>(inputs.minutes);
  result.co2_generation_total = generation_rate * (minutes / 60);

  // Minute i is element i; the grid's step is exactly one minute. A duration below 1 has no
  // step: the series is the initial point alone.
  const std::size_t steps = inputs.minutes > 0 ? static_cast<std::size_t>(inputs.minutes) : 0;
  const double external = inputs.co2_external;
  const double generation_per_minute = rates.generation_per_minute;
  // Sized without being filled: every element is written below. Written through a plain
  // pointer: with push_back the concentration was kept on the stack around the growth path,
  // lengthening every step's dependency chain.
  result.co2.resize(steps + 1);
  double* const co2 = result.co2.data();
  double concentration = inputs.co2_initial;
  co2[0] = concentration;
  for (std::size_t i = 1; i <= steps; ++i) {
    concentration = step_minute(concentration, generation_per_minute, ach_adjusted, external);
    co2[i] = concentration;
  }

  result.co2_final = concentration;
  result.co2_increment_per_minute = generation_per_minute;
  return result;
}

std::string format_result_text(const ScenarioInputs& inputs, const SimulationResult& result) {
  std::string text = "\n";
  text +=
      "    - Concentração inicial de CO₂: " + format_two_decimals(inputs.co2_initial) + " ppm\n";
  text += "    - Concentração final de CO₂: " + format_two_decimals(result.co2_final) + " ppm\n";
  text += "    - Total de CO₂ gerado pela respiração: " +
          format_two_decimals(result.co2_generation_total) + " ppm\n";
  text += "    - Taxa de aumento de CO₂: " + format_two_decimals(result.co2_increment_per_minute) +
          " ppm/min\n";
  text += "    ";
  return text;
}

}  // namespace orvasta
