#pragma once
// The lines that report a ventilation fit on a logger's record: the text a person reads, the
// same as a JSON object, the warnings, the series in the window, and why a fit failed.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/logger.h"
#include "import/logger_file.h"
#include "model/fit.h"

namespace orvasta::import {

// Everything the report and the JSON show, worked out once.
struct FitReport {
  const LoggerFile& file;
  std::span<const LoggerPoint> window;
  bool automatic_window = false;
  double co2_external = 0;  // ppm
  bool co2_external_automatic = false;
  std::optional<double> occupants;
  std::optional<double> volume;  // m³
  double co2_rate = 0;           // L/h per person
  const VentilationFit& fit;
  std::vector<std::string> warnings;  // without "Aviso: "
};

// "decaimento", "balanço de massa", "estado estacionário".
std::string_view method_word(FitMethod method);
// The JSON's: "decaimento", "balanco", "estacionario".
std::string_view method_key(FitMethod method);

std::vector<std::string> warning_texts(const FitReport& report);
std::string report_text(const FitReport& report);
// One line: the object and its LF.
std::string report_json(const FitReport& report);
// horario,medido_ppm,modelado_ppm and a line for each reading of the window.
std::string series_text(std::span<const LoggerPoint> window, const std::vector<double>& modelled);
// The whole "Erro: ..." line of a fit that failed on the window's readings.
std::string failure_text(FitFailure failure, std::span<const LoggerPoint> window);

}  // namespace orvasta::import
