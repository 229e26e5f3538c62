#pragma once
// Texts the tests expect of the form: its entries' names and their default texts, one per field
// in form order, the messages of a text that does not read and of a scenario refused, and the
// results text the model writes. Written out here, not taken from the program; a field added to
// the model's table stops the build here until its expected texts are written.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <string_view>

#include "model/fields.h"

namespace orvasta::testing {

inline constexpr auto entry_names = std::to_array<const char*>(
    {"volume_entry", "ach_entry", "door_area_entry", "door_open_entry", "window_area_entry",
     "window_open_entry", "co2_external_entry", "co2_initial_entry", "occupants_entry",
     "co2_rate_entry", "duration_entry"});
static_assert(entry_names.size() == field_count);

inline constexpr auto default_texts = std::to_array<const char*>(
    {"220", "0.3", "1.9", "0", "6.5", "0", "400", "600", "30", "7", "60"});
static_assert(default_texts.size() == field_count);

constexpr const char* entry_name(Field field) { return entry_names[index_of(field)]; }
constexpr const char* default_text(Field field) { return default_texts[index_of(field)]; }

// The field whose entry is named `name`, if any.
constexpr std::optional<Field> field_of_entry(std::string_view name) {
  for (const Field field : all_fields)
    if (name == entry_name(field)) return field;
  return std::nullopt;
}

// Every entry's default text, in form order.
inline QStringList default_entry_texts() {
  QStringList texts;
  for (const Field field : all_fields) texts << QString::fromLatin1(default_text(field));
  return texts;
}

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
