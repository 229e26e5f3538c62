#pragma once
// The record a scenario's texts read into.

#include <cstdint>

namespace orvasta {

// The two modes, named by their display texts. The mode only names the run: both modes
// follow the same equation.
enum class SimulationMode { acumulo, dispersao };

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

}  // namespace orvasta
