#pragma once
// Texts the tests expect of the form: its entries in form order, their default texts, the
// messages of a text that does not read and of a scenario refused, and the results text the
// model writes. Written out
// here, not taken from the program.
#include <QString>

namespace orvasta::testing {

inline const char* const entry_names[] = {
    "volume_entry",      "ach_entry",         "door_area_entry",    "door_open_entry",
    "window_area_entry", "window_open_entry", "co2_external_entry", "co2_initial_entry",
    "occupants_entry",   "co2_rate_entry",    "duration_entry"};

inline const char* const default_texts[] = {"220", "0.3", "1.9", "0", "6.5", "0",
                                            "400", "600", "30",  "7", "60"};

inline const char* const parse_error_text = "Erro: Insira valores válidos em todos os campos.";
inline const char* const duration_error_text =
    "Erro: A duração da simulação deve estar entre 1 e 1000000 minutos.";
inline const char* const volume_error_text =
    "Erro: O volume do ambiente deve ser diferente de zero.";

// The four-line summary with the given figures.
inline QString summary(const char* initial, const char* final, const char* total,
                       const char* rate) {
  return QString::fromUtf8(
             "\n    - Concentração inicial de CO₂: %1 ppm\n"
             "    - Concentração final de CO₂: %2 ppm\n"
             "    - Total de CO₂ gerado pela respiração: %3 ppm\n"
             "    - Taxa de aumento de CO₂: %4 ppm/min\n    ")
      .arg(initial, final, total, rate);
}

}  // namespace orvasta::testing
