#pragma once
// orvasta-cli ajuste: a room's real ventilation fitted from a CO₂ logger's export.

#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "model/fit.h"

namespace orvasta::cli {

// What the command line asked for, each value as typed where it is read later.
struct FitSettings {
  std::string path;  // "-" for the standard input
  FitMethod method = FitMethod::decay;
  std::optional<double> occupants;
  std::optional<double> volume;  // m³
  double co2_rate = 7;           // L/h per person
  bool fit_generation = false;
  std::optional<std::string> from;  // --de: a time of day or an ISO time
  std::optional<std::string> to;    // --ate
  double co2_external = 400;        // ppm, unless automatic
  bool co2_external_automatic = false;
  std::optional<std::string> time_column;
  std::optional<std::string> co2_column;
  std::optional<std::string> date_format;
  bool json = false;
  std::optional<std::string> series_path;  // "-" for the standard output
};

// The method's word on the command line: decaimento, balanco, estacionario.
std::optional<FitMethod> read_fit_method(std::string_view word);

// A usage problem of the settings as a whole (a method without what it needs, a bad time of
// --de or --ate, a bad --formato-data), as a sentence for usage_error.
std::optional<std::string> check_fit_settings(const FitSettings& settings);

// Reads the export from `in`, fits, and writes the report (or the JSON, or the series); gives
// the exit status. `in` is the file or the standard input.
int run_fit(const FitSettings& settings, std::istream& in, Streams streams);

}  // namespace orvasta::cli
