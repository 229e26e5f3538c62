/*
 * Reads a schedule from CSV into rows whose times are minutes counted from 00:00 of the first day,
 * and words the errors found on the way. read_schedule settles the format, maps the header's
 * columns and insists on the two time columns; only then may RowReader take records, since it uses
 * those two map entries unchecked. RowReader carries the current day and the previous row's end
 * from one record to the next, so records must come in file order. Faults in a row are collected
 * and reading goes on, except past the longest schedule; faults in the header or the stream end
 * the reading.
 */
#include "import/schedule.h"

#include <algorithm>
#include <utility>

#include "import/errors.h"
#include "import/header_match.h"
#include "import/text.h"
#include "model/fields.h"
#include "model/number_text.h"

namespace orvasta::import {
namespace {

// Indexed by the value of ScheduleColumn, as are the nouns below: a new or moved enumerator must
// change both lists in the same order.
constexpr std::array<std::string_view, schedule_column_count> column_names = {
    "inicio",          "fim", "rotulo",     "ocupantes", "abertura-porta", "abertura-janela",
    "ar-condicionado", "ach", "co2-externo"};

std::vector<HeaderColumn> header_columns() {
  constexpr std::array<std::string_view, schedule_column_count> nouns = {"o início",
                                                                         "o fim",
                                                                         "o rótulo",
                                                                         "o número de ocupantes",
                                                                         "a abertura da porta",
                                                                         "a abertura da janela",
                                                                         "o ar-condicionado",
                                                                         "o ACH base",
                                                                         "o CO₂ externo"};
  std::vector<HeaderColumn> columns;
  for (std::size_t i = 0; i < schedule_column_count; ++i) {
    HeaderColumn column{.name = column_names[i], .noun = nouns[i]};
    // A column that stands for a form field can also be headed by that field's labels; the others
    // get no labels or unit here.
    if (const auto field = schedule_field(static_cast<ScheduleColumn>(i))) {
      column.labels = {label_of(*field), report_label_of(*field)};
      column.unit = label_unit(label_of(*field));
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "HH:MM" (or "H:MM") as minutes from midnight, 00:00 to 23:59; 24:00 too when `end`.
std::optional<std::int64_t> read_clock(std::string_view text, bool end) {
  text = trim_ascii_space(text);
  const std::size_t colon = text.find(':');
  // The size test demands exactly two characters after the colon, so "8:05" passes and "08:5" does
  // not. It also keeps the indexing below within the text.
  if (colon == std::string_view::npos || colon < 1 || colon > 2 || text.size() != colon + 3) {
    return std::nullopt;
  }
  if (!std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), is_digit) ||
      !is_digit(text[colon + 1]) || !is_digit(text[colon + 2])) {
    return std::nullopt;
  }
  std::int64_t hours = 0;
  for (std::size_t i = 0; i < colon; ++i) hours = hours * 10 + (text[i] - '0');
  const std::int64_t minutes = (text[colon + 1] - '0') * 10 + (text[colon + 2] - '0');
  if (minutes > 59) return std::nullopt;
  // Must come before the test on hours, which would refuse 24. As an end, 24:00 gives 1440; 24:01
  // is refused in either role.
  if (hours == 24 && minutes == 0 && end) return minutes_a_day;
  if (hours > 23) return std::nullopt;
  return hours * 60 + minutes;
}

// Whether every field of a record is empty: a row a spreadsheet formats but leaves blank.
bool blank(const CsvRecord& record) {
  // A record with a problem never counts as blank, so its error still gets reported.
  return record.problem == CsvRecord::Problem::none &&
         std::all_of(record.fields.begin(), record.fields.end(),
                     [](const std::string& field) { return field.empty(); });
}

std::string line_text(std::uint64_t line) { return std::to_string(line); }

}  // namespace

// Columns left to `default`, such as start, end and label, get no labels in header_columns and
// escape the check on decimal points in RowReader::take.
std::optional<Field> schedule_field(ScheduleColumn column) {
  switch (column) {
    case ScheduleColumn::occupants:
      return Field::occupants;
    case ScheduleColumn::door_open:
      return Field::door_open;
    case ScheduleColumn::window_open:
      return Field::window_open;
    case ScheduleColumn::ach:
      return Field::ach;
    case ScheduleColumn::co2_external:
      return Field::co2_external;
    default:
      return std::nullopt;
  }
}

std::string_view schedule_column_name(ScheduleColumn column) {
  return column_names[static_cast<std::size_t>(column)];
}

// Needs a minute of zero or more. Minute 1920 is 1440 + 480 and reads "d2 08:00"; the first day
// has no prefix.
std::string clock_text(std::int64_t minute, bool as_end) {
  std::int64_t day = minute / minutes_a_day;
  std::int64_t of_day = minute % minutes_a_day;
  // Midnight belongs to two days. Minute 1440 reads "24:00" as an end and "d2 00:00" as a start;
  // minute 0 stays "00:00" in both.
  if (as_end && minute > 0 && of_day == 0) {
    --day;
    of_day = minutes_a_day;
  }
  std::string text;
  if (day > 0) {
    text += 'd';
    text += std::to_string(day + 1);
    text += ' ';
  }
  const std::int64_t hours = of_day / 60;
  const std::int64_t minutes = of_day % 60;
  text += static_cast<char>('0' + hours / 10);
  text += static_cast<char>('0' + hours % 10);
  text += ':';
  text += static_cast<char>('0' + minutes / 10);
  text += static_cast<char>('0' + minutes % 10);
  return text;
}

// What `text` and `other` hold depends on the kind: for a gap, this row's start and the previous
// end; for ends_before_start, the row's own two times; for a bad value, the cell as typed. A
// record error brings its whole sentence in `text`.
std::string schedule_error_text(const ScheduleError& error) {
  const std::string line = line_text(error.line);
  switch (error.kind) {
    case ScheduleError::Kind::record:
      return error.text;
    case ScheduleError::Kind::unreadable_time:
      return "Erro: Horário ilegível na linha " + line + ": " + quoted(error.text) +
             " (use HH:MM).";
    case ScheduleError::Kind::gap:
      return "Erro: A linha " + line + " começa às " + error.text + ", mas a anterior termina às " +
             error.other + ".";
    case ScheduleError::Kind::ends_before_start:
      return "Erro: A linha " + line + " termina antes de começar (" + error.text + " a " +
             error.other + ").";
    case ScheduleError::Kind::invalid_value:
      return "Erro: A linha " + line + " tem um valor inválido em " +
             std::string(schedule_column_name(error.column)) + ": " + quoted(error.text) + ".";
    case ScheduleError::Kind::ambiguous_number:
      return "Erro: A linha " + line + " tem um número ambíguo em " +
             std::string(schedule_column_name(error.column)) + ": " + quoted(error.text) +
             " (o arquivo usa vírgula decimal).";
    case ScheduleError::Kind::no_stretches:
      return "Erro: A agenda não tem trechos.";
    case ScheduleError::Kind::past_seven_days:
      return "Erro: A agenda passa de sete dias.";
    case ScheduleError::Kind::no_time_column:
      return "Erro: Falta a coluna " + std::string(schedule_column_name(error.column)) +
             " no cabeçalho da agenda.";
  }
  return {};
}

namespace {

// Reads the stretches after the header, checking their times one against the next.
class RowReader {
 public:
  RowReader(ScheduleReading& reading, const std::vector<std::optional<std::size_t>>& map,
            std::size_t header_size, char separator, bool decimal_commas)
      : reading_(reading),
        map_(map),
        header_size_(header_size),
        separator_(separator),
        decimal_commas_(decimal_commas) {}

  // False once the schedule passes seven days: nothing after that is read.
  bool take(const CsvRecord& record) {
    // Blank rows are passed over before the count and leave the previous end alone, so they
    // neither break the continuity of times nor make an empty schedule look filled.
    if (blank(record)) return true;
    // Counted before any check, so a file whose rows are all refused isn't also reported as having
    // no stretches.
    ++records_;
    if (auto problem = record_error(record)) return refuse_record(error_text(*problem));
    // The map's positions come from the header, so this equality is what keeps every
    // `record.fields[*at]` below in range.
    if (record.fields.size() != header_size_) {
      return refuse_record(error_text({.kind = ErrorKind::field_count,
                                       .line = record.line,
                                       .count = record.fields.size(),
                                       .expected = header_size_,
                                       .comma_separated = separator_ == ','}));
    }
    ScheduleRow row;
    row.line = record.line;
    // Both cells are read before either result is tested, so a row with two unreadable times
    // reports both.
    const auto start = time_cell(record, ScheduleColumn::start, false);
    const auto end = time_cell(record, ScheduleColumn::end, true);
    if (const auto at = map_[static_cast<std::size_t>(ScheduleColumn::label)]) {
      row.label = record.fields[*at];
    }
    for (std::size_t i = first_value_column; i < schedule_column_count; ++i) {
      const auto at = map_[i];
      // A missing column and an empty cell both leave the value unset.
      if (!at || record.fields[*at].empty()) continue;
      const std::string& cell = record.fields[*at];
      auto& value = row.values[i - first_value_column];
      // In a file of decimal commas a point in a number groups thousands, or leaves it in doubt.
      const auto column = static_cast<ScheduleColumn>(i);
      if (decimal_commas_ && schedule_field(column) && cell.find('.') != std::string::npos) {
        const std::string_view number = trim_ascii_space(cell);
        if (!groups_thousands(number)) {
          // Only this value is left out: the row goes on and is still kept if its times hold.
          error({.kind = ScheduleError::Kind::ambiguous_number,
                 .line = record.line,
                 .column = column,
                 .text = cell});
          continue;
        }
        value.emplace();
        assign_ungrouped(*value, number);
        continue;
      }
      value = cell;
    }
    if (!start || !end) {
      // The refused row leaves no known end, so the next one isn't compared with anything; keeping
      // the older end would report a gap that only this row's absence makes.
      previous_end_.reset();
      return true;
    }
    // A row at 00:00 after one that ends at 24:00 starts the next day.
    if (previous_end_ && *previous_end_ % minutes_a_day == 0 && *previous_end_ > 0 && *start == 0) {
      // After an end at 1440, a start at 00:00 sets the day to 1, so the row starts at 1440 and
      // joins the previous one. Without this it would start at 0 and be reported as a gap.
      day_ = *previous_end_ / minutes_a_day;
    }
    // With `day_` at 1, a row from 08:00 to 24:00 runs from 1920 to 2880.
    row.start_minute = day_ * minutes_a_day + *start;
    row.end_minute =
        *end == minutes_a_day ? (day_ + 1) * minutes_a_day : day_ * minutes_a_day + *end;
    // Any difference counts, an overlap as much as a hole. The row is kept all the same, and the
    // next is compared with its end. The message gives times within the day, and an end on
    // midnight shows as 24:00 rather than 00:00.
    if (previous_end_ && row.start_minute != *previous_end_) {
      error({.kind = ScheduleError::Kind::gap,
             .line = row.line,
             .text = clock_text(*start),
             .other = clock_text(*previous_end_ % minutes_a_day == 0 && *previous_end_ > 0
                                     ? minutes_a_day
                                     : *previous_end_ % minutes_a_day,
                                 true)});
    }
    // A stretch can't cross midnight in one row: 22:00 to 06:00 gives 1320 and 360 and is refused,
    // so it takes two rows split at 24:00. Equal times pass, as a stretch of no length.
    if (row.end_minute < row.start_minute) {
      error({.kind = ScheduleError::Kind::ends_before_start,
             .line = row.line,
             .text = clock_text(*start),
             .other = clock_text(*end, true)});
      previous_end_.reset();
      return true;
    }
    // An end exactly on the limit passes. The row that goes beyond it is not kept.
    if (row.end_minute > longest_schedule_days * minutes_a_day) {
      error({.kind = ScheduleError::Kind::past_seven_days, .line = row.line});
      return false;
    }
    previous_end_ = row.end_minute;
    reading_.rows.push_back(std::move(row));
    return true;
  }

  std::uint64_t records() const { return records_; }

 private:
  // Returns true so that `take` can hand the result straight on: a bad record doesn't stop the
  // reading, but it does break the chain of times.
  bool refuse_record(std::string text) {
    error({.kind = ScheduleError::Kind::record, .text = std::move(text)});
    previous_end_.reset();
    return true;
  }

  std::optional<std::int64_t> time_cell(const CsvRecord& record, ScheduleColumn column, bool end) {
    // The map entry is dereferenced untested, which holds for start and end alone, as
    // read_schedule requires both. An empty cell is reported as unreadable.
    const std::string& cell = record.fields[*map_[static_cast<std::size_t>(column)]];
    const auto minute = read_clock(cell, end);
    if (!minute) {
      error({.kind = ScheduleError::Kind::unreadable_time, .line = record.line, .text = cell});
    }
    return minute;
  }

  void error(ScheduleError problem) { reading_.errors.push_back(std::move(problem)); }

  // The reading and the map are held by reference and must outlive the reader.
  ScheduleReading& reading_;
  const std::vector<std::optional<std::size_t>>& map_;
  std::size_t header_size_;
  char separator_;
  bool decimal_commas_;
  // Days since the first. It moves only when a row at 00:00 follows an end on midnight, and a
  // refused row leaves it as it is.
  std::int64_t day_ = 0;
  // In minutes from the first day's 00:00, like a row's times; empty before the first row and
  // after a refused one.
  std::optional<std::int64_t> previous_end_;
  std::uint64_t records_ = 0;
};

}  // namespace

ScheduleReading read_schedule(std::istream& in, std::size_t record_limit) {
  ScheduleReading reading;
  CsvReader reader(in, CsvReader::detect, record_limit);
  const CsvFormat format = reader.format();
  reading.encoding = format.encoding;
  // The header is read under its own limit, 65536.
  constexpr std::size_t header_limit = std::size_t{1} << 16;
  CsvRecord header;
  // No header has three causes, told apart in this order: an error the reader can word, a failed
  // stream, and otherwise an input with nothing in it.
  if (!reader.next_within(header, header_limit)) {
    if (reader.error()) {
      reading.fatal = error_text(*reader.error());
    } else if (reader.failed()) {
      reading.read_failed = true;
    } else {
      reading.fatal = error_text({.kind = ErrorKind::empty_input});
    }
    return reading;
  }
  // Built on the first call and shared by later ones.
  static const std::vector<HeaderColumn> columns = header_columns();
  std::vector<std::optional<std::size_t>> map;
  if (auto problem = match_header(header, {.columns = columns, .reader = "a agenda"}, map)) {
    reading.fatal = std::move(*problem);
    return reading;
  }
  // Only the two times are required here; other columns may be absent from the map, and RowReader
  // tests for that.
  for (const ScheduleColumn column : {ScheduleColumn::start, ScheduleColumn::end}) {
    if (!map[static_cast<std::size_t>(column)]) {
      reading.fatal =
          schedule_error_text({.kind = ScheduleError::Kind::no_time_column, .column = column});
      return reading;
    }
  }
  RowReader rows(reading, map, header.fields.size(), format.separator, format.decimal_commas);
  CsvRecord record;
  while (reader.next(record)) {
    if (!rows.take(record)) break;
  }
  // Asked after the rows, as the switch can come while they are read, and before the returns
  // below, so a reading that fails midway still tells of it.
  reading.switched_to_windows_1252 = reader.switched_to_windows_1252();
  // Rows taken before the failure stay in the reading, so a caller must look at `fatal` and
  // `read_failed` before using them.
  if (reader.error()) {
    reading.fatal = error_text(*reader.error());
    return reading;
  }
  if (reader.failed()) {
    reading.read_failed = true;
    return reading;
  }
  // Reached by a file with a header and nothing else, or with blank rows only.
  if (rows.records() == 0) reading.errors.push_back({.kind = ScheduleError::Kind::no_stretches});
  return reading;
}

}  // namespace orvasta::import
