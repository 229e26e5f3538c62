#pragma once
// The form's eleven fields, each described once: its place in the form, how its text is read
// and where the reading goes, the text the form starts with, its labels, and its option on the
// command line. Every layer takes what it shows of a field from the table here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/inputs.h"

namespace orvasta {

enum class Field : std::uint8_t {
  volume,
  ach,
  door_area,
  door_open,
  window_area,
  window_open,
  co2_external,
  co2_initial,
  occupants,
  co2_rate,
  duration,
};

inline constexpr std::size_t field_count = 11;

constexpr std::size_t index_of(Field field) { return static_cast<std::size_t>(field); }

// Every field, in form order.
inline constexpr std::array<Field, field_count> all_fields = {
    Field::volume,      Field::ach,         Field::door_area,    Field::door_open,
    Field::window_area, Field::window_open, Field::co2_external, Field::co2_initial,
    Field::occupants,   Field::co2_rate,    Field::duration};

enum class FieldKind {
  real,        // a real number
  percentage,  // a real number, divided by 100
  whole,       // a signed whole number
};

// One value per field, indexed by the field.
template <typename T>
struct PerField {
  std::array<T, field_count> items{};

  constexpr T& operator[](Field field) { return items[index_of(field)]; }
  constexpr const T& operator[](Field field) const { return items[index_of(field)]; }
  constexpr auto begin() { return items.begin(); }
  constexpr auto end() { return items.end(); }
  constexpr auto begin() const { return items.begin(); }
  constexpr auto end() const { return items.end(); }
};

// The eleven texts of the form as typed.
using FieldTexts = PerField<std::string>;

struct FieldDescription {
  Field field{};
  // A short English name, for diagnostics and test rows, never shown to the user; the form's
  // entry for the field is named "<key>_entry".
  std::string_view key{};
  FieldKind kind = FieldKind::real;
  // Where the reading goes in the record: the whole member for a whole field, else the real one.
  double ScenarioInputs::*real = nullptr;
  std::int64_t ScenarioInputs::*whole = nullptr;
  // The text the form starts with, which the command line takes for what it is not given.
  std::string_view default_text{};
  // As the form shows it, with its colon; without the colon it is also the command line's
  // description of the field.
  std::string_view form_label{};
  // The report's own label, where its text differs from the form's label without the colon.
  std::string_view report_label{};
  // The command line's option without its two dashes, which is also the batch's column.
  std::string_view option{};
  // The word for the option's value in the command line's help.
  std::string_view metavar{};
};

inline constexpr PerField<FieldDescription> field_table = {{{
    {.field = Field::volume,
     .key = "volume",
     .kind = FieldKind::real,
     .real = &ScenarioInputs::volume,
     .default_text = "220",
     .form_label = "Volume do ambiente (m³):",
     .report_label = "Volume (m³)",
     .option = "volume",
     .metavar = "M3"},
    {.field = Field::ach,
     .key = "ach",
     .kind = FieldKind::real,
     .real = &ScenarioInputs::ach,
     .default_text = "0.3",
     .form_label = "ACH base (trocas/h):",
     .option = "ach",
     .metavar = "N"},
    {.field = Field::door_area,
     .key = "door_area",
     .kind = FieldKind::real,
     .real = &ScenarioInputs::door_area,
     .default_text = "1.9",
     .form_label = "Área da porta (m²):",
     .option = "area-porta",
     .metavar = "M2"},
    {.field = Field::door_open,
     .key = "door_open",
     .kind = FieldKind::percentage,
     .real = &ScenarioInputs::door_open,
     .default_text = "0",
     .form_label = "% abertura da porta:",
     .option = "abertura-porta",
     .metavar = "PCT"},
    {.field = Field::window_area,
     .key = "window_area",
     .kind = FieldKind::real,
     .real = &ScenarioInputs::window_area,
     .default_text = "6.5",
     .form_label = "Área da janela (m²):",
     .option = "area-janela",
     .metavar = "M2"},
    {.field = Field::window_open,
     .key = "window_open",
     .kind = FieldKind::percentage,
     .real = &ScenarioInputs::window_open,
     .default_text = "0",
     .form_label = "% abertura da janela:",
     .option = "abertura-janela",
     .metavar = "PCT"},
    {.field = Field::co2_external,
     .key = "co2_external",
     .kind = FieldKind::real,
     .real = &ScenarioInputs::co2_external,
     .default_text = "400",
     .form_label = "CO₂ externo (ppm):",
     .report_label = "CO2 externo (ppm)",
     .option = "co2-externo",
     .metavar = "PPM"},
    {.field = Field::co2_initial,
     .key = "co2_initial",
     .kind = FieldKind::real,
     .real = &ScenarioInputs::co2_initial,
     .default_text = "600",
     .form_label = "CO₂ inicial (ppm):",
     .report_label = "CO2 inicial (ppm)",
     .option = "co2-inicial",
     .metavar = "PPM"},
    {.field = Field::occupants,
     .key = "occupants",
     .kind = FieldKind::whole,
     .whole = &ScenarioInputs::occupants,
     .default_text = "30",
     .form_label = "Número de ocupantes:",
     .option = "ocupantes",
     .metavar = "N"},
    {.field = Field::co2_rate,
     .key = "co2_rate",
     .kind = FieldKind::real,
     .real = &ScenarioInputs::co2_rate,
     .default_text = "7",
     .form_label = "Taxa de CO₂ (L/h/pessoa):",
     .report_label = "Taxa de CO2 (L/h/pessoa)",
     .option = "taxa-co2",
     .metavar = "L"},
    {.field = Field::duration,
     .key = "duration",
     .kind = FieldKind::whole,
     .whole = &ScenarioInputs::minutes,
     .default_text = "60",
     .form_label = "Duração da simulação (min):",
     .report_label = "Duração (min)",
     .option = "duracao",
     .metavar = "MIN"},
}}};

// Each row stands at its field's place and reads into a member of the field's kind.
static_assert([] {
  for (const Field field : all_fields) {
    const FieldDescription& row = field_table[field];
    if (row.field != field || row.key.empty() || row.default_text.empty()) return false;
    if (!row.form_label.ends_with(':') || row.option.empty() || row.metavar.empty()) return false;
    const bool whole = row.kind == FieldKind::whole;
    if (whole != (row.whole != nullptr) || whole == (row.real != nullptr)) return false;
  }
  return true;
}());

constexpr FieldKind kind_of(Field field) { return field_table[field].kind; }
constexpr std::string_view key_of(Field field) { return field_table[field].key; }

// The form's label without its colon.
constexpr std::string_view label_of(Field field) {
  const std::string_view label = field_table[field].form_label;
  return label.substr(0, label.size() - 1);
}

constexpr std::string_view report_label_of(Field field) {
  const std::string_view own = field_table[field].report_label;
  return own.empty() ? label_of(field) : own;
}

// The texts the form starts with.
inline constexpr PerField<std::string_view> default_field_texts = [] {
  PerField<std::string_view> texts;
  for (const Field field : all_fields) texts[field] = field_table[field].default_text;
  return texts;
}();

}  // namespace orvasta
