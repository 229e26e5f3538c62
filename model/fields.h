#pragma once
// The form's eleven fields: their order (the order the form shows them), their count and how
// each text is read. Every layer takes the order, the count and the kinds from here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvasta {

enum class Field : std::uint8_t {
  volume,        // m³
  ach,           // air changes per hour
  door_area,     // m²
  door_open,     // percent open
  window_area,   // m²
  window_open,   // percent open
  co2_external,  // ppm
  co2_initial,   // ppm
  occupants,     // persons
  co2_rate,      // litres of CO₂ per hour per person
  duration,      // minutes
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

inline constexpr std::array<FieldKind, field_count> field_kinds = {
    FieldKind::real,  FieldKind::real,       FieldKind::real, FieldKind::percentage,
    FieldKind::real,  FieldKind::percentage, FieldKind::real, FieldKind::real,
    FieldKind::whole, FieldKind::real,       FieldKind::whole};

constexpr FieldKind kind_of(Field field) { return field_kinds[index_of(field)]; }

// A short English name of each field, for diagnostics and test rows; never shown to the user.
inline constexpr std::array<std::string_view, field_count> field_keys = {
    "volume",       "ach",         "door_area", "door_open", "window_area", "window_open",
    "co2_external", "co2_initial", "occupants", "co2_rate",  "duration"};

constexpr std::string_view key_of(Field field) { return field_keys[index_of(field)]; }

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

// The texts the form starts with, which the command line takes for what it is not given.
inline constexpr PerField<std::string_view> default_field_texts = {{{
    "220",  // m³
    "0.3",  // changes per hour
    "1.9",  // m²
    "0",    // % open
    "6.5",  // m²
    "0",    // % open
    "400",  // ppm outdoors
    "600",  // ppm at minute 0
    "30",   // persons
    "7",    // L/h per person
    "60",   // minutes
}}};

}  // namespace orvasta
