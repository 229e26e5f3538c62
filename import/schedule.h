#pragma once
// A school day's schedule: a CSV of one row per stretch, its times (HH:MM, each row starting
// where the one before ends, up to seven days) and, for each stretch, the texts of what it
// changes in the room. The cells are given as texts: the command that runs them reads each as
// the form reads its field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/csv.h"
#include "model/fields.h"

namespace orvasta::import {

enum class ScheduleColumn : std::uint8_t {
  start,  // inicio
  end,    // fim
  label,  // rotulo
  occupants,
  door_open,
  window_open,
  ac,
  ach,
  co2_external,
};
inline constexpr std::size_t schedule_column_count = 9;
// The columns after the label: a scenario's texts.
inline constexpr std::size_t first_value_column = 3;
inline constexpr std::size_t schedule_value_count = schedule_column_count - first_value_column;

std::string_view schedule_column_name(ScheduleColumn column);
// The form's field a value column sets; none for the air-conditioning (and the times, the
// label).
std::optional<Field> schedule_field(ScheduleColumn column);

inline constexpr std::int64_t minutes_a_day = 24 * 60;
inline constexpr std::int64_t longest_schedule_days = 7;

// A stretch, its times in minutes from the first day's midnight.
struct ScheduleRow {
  std::uint64_t line = 0;
  std::int64_t start_minute = 0;
  std::int64_t end_minute = 0;
  std::string label;
  // The value columns' cells, from occupants on, as written; none for an absent column or an
  // empty cell.
  std::array<std::optional<std::string>, schedule_value_count> values;
  const std::optional<std::string>& value(ScheduleColumn column) const {
    return values[static_cast<std::size_t>(column) - first_value_column];
  }
};

// What is wrong with a schedule, on the line it names.
struct ScheduleError {
  enum class Kind {
    record,             // the record cannot be read (`text` holds the reader's whole sentence)
    unreadable_time,    // `text`: the cell
    gap,                // starts at `text`, the stretch before ends at `other`
    ends_before_start,  // from `text` to `other`
    invalid_value,      // `column` holds `text`
    ambiguous_number,   // `column` holds `text`, a point in doubt in a file of decimal commas
    no_stretches,
    past_seven_days,
    no_time_column,  // the header has no `column` (inicio or fim)
  };
  Kind kind = Kind::record;
  std::uint64_t line = 0;
  ScheduleColumn column = ScheduleColumn::start;
  std::string text{};
  std::string other{};
};

// The whole "Erro: ..." sentence.
std::string schedule_error_text(const ScheduleError& error);

struct ScheduleReading {
  std::vector<ScheduleRow> rows;
  // What makes the schedule unfit to run, in the order of its lines: every one is told.
  std::vector<ScheduleError> errors;
  // What stops the reading itself (no header, a bad header, a NUL byte): the whole sentence.
  std::optional<std::string> fatal;
  bool read_failed = false;  // the input could not be read (fatal then empty)
  TextEncoding encoding = TextEncoding::utf8;
  bool switched_to_windows_1252 = false;
};

// "07:00"; a time on a later day is "d2 07:00"; with `as_end`, a day's end is "24:00" of the day
// it ends.
std::string clock_text(std::int64_t minute, bool as_end = false);

// The schedule in `in`, any dialect the CSV reader reads; its header's names are matched as the
// batch's are.
ScheduleReading read_schedule(std::istream& in,
                              std::size_t record_limit = CsvReader::default_record_limit);

}  // namespace orvasta::import
