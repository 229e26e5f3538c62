#include "import/logger_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <sstream>
#include <vector>

#include "model/number_text.h"

namespace orvasta::import {
namespace {

constexpr LoggerTime hour = 3'600'000;

// A header longer than this is refused as soon as it is seen to be, so that an input with no
// line break (or no text) is not read to its end first. Title lines above a header count in it.
constexpr std::size_t header_limit = encoding_window;

std::optional<std::size_t> column_of(const CsvRecord& header,
                                     const std::optional<std::string>& named,
                                     std::optional<std::size_t> found, ErrorKind missing,
                                     std::optional<ImportError>& error) {
  if (named) {
    if (const auto index = find_named_column(header.fields, *named)) return index;
    error = ImportError{.kind = ErrorKind::column_not_found, .text = *named};
    return std::nullopt;
  }
  if (!found) error = ImportError{.kind = missing};
  return found;
}

// The columns a record's time comes from: one, or a date and a time of day joined.
struct TimeColumns {
  std::size_t time = 0;
  std::optional<std::size_t> clock;
};

// Title lines above a header are looked through up to this many.
constexpr int most_title_lines = 16;

struct Columns {
  TimeColumns time;
  std::size_t co2 = 0;
};

// The record's columns, if it is the header: both found, or named.
std::optional<Columns> columns_of(const CsvRecord& header, const LoggerRequest& request,
                                  std::optional<ImportError>& error) {
  const auto time = column_of(header, request.time_column, find_time_column(header.fields),
                              ErrorKind::no_time_column, error);
  if (!time) return std::nullopt;
  const auto co2 = column_of(header, request.co2_column, find_co2_column(header.fields),
                             ErrorKind::no_co2_column, error);
  if (!co2) return std::nullopt;
  return Columns{.time = {.time = *time, .clock = std::nullopt}, .co2 = *co2};
}

// How a point's time was read where its column's slash order is not decided yet: a slash date
// is read day first where it can be, and turned over once the order is known.
enum class SlashReading : std::uint8_t { none, day_first, month_first };

// What is known of a point only until its column is settled, in a byte per point: how its slash
// date was read, and whether its CO₂ cell is shaped like 1.802.
struct PointMarks {
  std::uint8_t bits = 0;

  PointMarks(SlashReading slash, bool thousands_shaped)
      : bits(static_cast<std::uint8_t>(static_cast<unsigned>(slash) |
                                       (thousands_shaped ? 4u : 0u))) {}
  SlashReading slash() const { return static_cast<SlashReading>(bits & 3); }
  bool thousands_shaped() const { return (bits & 4) != 0; }
};

// Items appended in blocks of a fixed size, then moved into one vector of the exact size, each
// block freed once copied: a record of unknown length is read without a growing vector's copies
// and its peaks of one and a half times the record.
template <typename T>
class Blocks {
 public:
  void push_back(const T& item) {
    if (blocks_.empty() || blocks_.back().size() == block_size) {
      blocks_.emplace_back().reserve(block_size);
    }
    blocks_.back().push_back(item);
    ++size_;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  std::vector<T> take() {
    std::vector<T> all;
    all.reserve(size_);
    for (std::vector<T>& block : blocks_) {
      all.insert(all.end(), block.begin(), block.end());
      std::vector<T>().swap(block);
    }
    blocks_.clear();
    size_ = 0;
    return all;
  }

 private:
  static constexpr std::size_t block_size = (std::size_t{1} << 20) / sizeof(T);
  std::vector<std::vector<T>> blocks_;
  std::size_t size_ = 0;
};

// The line each point was read from, kept only where the lines stop following one another: a
// record is most often the line after the one before.
class PointLines {
 public:
  void add(std::uint64_t line) {
    if (runs_.empty() || line != last_ + 1) runs_.push_back({count_, line});
    last_ = line;
    ++count_;
  }
  std::uint64_t line_of(std::size_t index) const {
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), index,
                         [](std::size_t i, const Run& run) { return i < run.index; });
    const Run& run = *std::prev(after);
    return run.line + (index - run.index);
  }

 private:
  struct Run {
    std::size_t index = 0;  // of the run's first point
    std::uint64_t line = 0;
  };
  std::vector<Run> runs_;
  std::uint64_t last_ = 0;
  std::size_t count_ = 0;
};

// The points of the records, in the file's order, as they were read.
struct Cells {
  Blocks<LoggerPoint> read;
  Blocks<PointMarks> read_marks;
  // The same, once the records are read.
  std::vector<LoggerPoint> points;
  std::vector<PointMarks> marks;
  PointLines lines;
  SlashDateTally tally;
  bool zoned = false;  // the file gives its clock's offset from UTC
  // The first record among the readings with more fields than the header, not all of them empty.
  std::optional<ImportError> too_many_fields;
  // The first time read as no time: under either order, and under only one of them.
  std::optional<ImportError> unreadable;
  std::optional<ImportError> unreadable_day_first;
  std::optional<ImportError> unreadable_month_first;
  // The records since the last reading: where they start and end, whether one of them has no
  // time at all (then they are a footer), and the rows without a reading before them.
  std::uint64_t trailing_first = 0;
  std::uint64_t trailing_last = 0;
  bool trailing_timeless = false;
  std::size_t without_before = 0;
  std::uint64_t first_without_before = 0;
  std::size_t impossible_before = 0;
  // CO₂ cells such as 1.802 (below 100 ppm as decimals), kept as decimals and marked; and
  // whether a pointed cell of another shape says the point is a decimal one.
  std::size_t thousands_cells = 0;
  bool decimal_points = false;
  // Scratch reused from record to record: a date and time joined, a CO₂ cell with a decimal
  // comma turned into a point.
  std::string joined;
  std::string number;
};

void keep_first(std::optional<ImportError>& first, std::uint64_t line, std::string_view text) {
  if (!first) {
    first =
        ImportError{.kind = ErrorKind::unreadable_time, .line = line, .text = std::string(text)};
  }
}

// A time a point can hold, or none.
std::optional<LoggerTime> held(std::optional<LoggerTime> time) {
  if (time && !point_time(*time)) return std::nullopt;
  return time;
}

// Whether `text` reads as a time in any of the column's forms.
bool reads_as_time(std::string_view text, const std::optional<TimeReader>& pattern) {
  if (pattern) return held(pattern->read(text)).has_value();
  return held(read_iso_time(text)) || held(read_slash_time(text, DateOrder::day_first)) ||
         held(read_slash_time(text, DateOrder::month_first));
}

void take_point(Cells& cells, std::uint64_t line, LoggerPoint point, SlashReading slash,
                bool thousands_shaped) {
  cells.read.push_back(point);
  cells.read_marks.push_back({slash, thousands_shaped});
  cells.lines.add(line);
  cells.trailing_first = 0;
  cells.trailing_timeless = false;
}

// A record that gives no reading: remembered as a start of the footer. `counted` is whether it
// was just counted as without a reading, `impossible` as an impossible one.
void take_no_point(Cells& cells, const CsvRecord& record, bool timeless, const LoggerFile& file,
                   bool counted, bool impossible = false) {
  if (cells.trailing_first == 0) {
    cells.trailing_first = record.line;
    cells.without_before = file.without_reading - (counted ? 1 : 0);
    cells.first_without_before = cells.without_before == 0 ? 0 : file.first_without_reading;
    cells.impossible_before = file.impossible - (impossible ? 1 : 0);
  }
  cells.trailing_last = record.line;
  cells.trailing_timeless |= timeless;
}

// A cell such as 1.802 or 12.400: a point and three digits, below 100 ppm read as a decimal.
bool thousands_shaped(std::string_view cell) {
  const auto point = cell.find('.');
  if (point == std::string_view::npos || point == 0 || point > 2 || cell.size() != point + 4) {
    return false;
  }
  if (cell[0] == '0') return false;
  return std::all_of(cell.begin(), cell.end(),
                     [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

// A pointed cell that says its column's point is a decimal one: not a point and three digits,
// or more than three digits before it. A logger that writes three decimals writes them in
// every cell, and its readings are in the hundreds.
bool decimal_pointed(std::string_view cell) {
  const auto point = cell.find('.');
  if (point == std::string_view::npos) return false;
  return cell.size() != point + 4 || cell.find_first_not_of("0123456789.") != cell.npos ||
         point > 3;
}

bool possible_reading(double co2) { return std::isfinite(co2) && co2 >= 100 && co2 <= 100'000; }

void count_impossible(LoggerFile& file, std::uint64_t line, std::string_view text) {
  if (file.impossible++ == 0) {
    file.first_impossible = line;
    file.first_impossible_text = std::string(text);
  }
}

// One record's time and reading into `cells`; a record without a CO₂ number is counted, and
// an impossible reading too (a cell such as 1.802 is kept until its column is known).
void take_record(const CsvRecord& record, const TimeColumns& columns, std::size_t co2_index,
                 const std::optional<TimeReader>& pattern,
                 std::optional<std::int32_t> header_offset, LoggerFile& file, Cells& cells) {
  const auto cell = [&](std::size_t index) {
    return index < record.fields.size() ? std::string_view(record.fields[index]) : "";
  };
  std::string_view time_text = cell(columns.time);
  if (columns.clock) {
    cells.joined.assign(trim_ascii_space(time_text));
    cells.joined += ' ';
    cells.joined += trim_ascii_space(cell(*columns.clock));
    time_text = cells.joined;
  }
  const std::string_view co2_cell = trim_ascii_space(cell(co2_index));
  if (!pattern) cells.tally.add(time_text);
  assign_decimal_point_text(cells.number, co2_cell);
  const auto co2 = read_real(cells.number);
  if (!co2) {
    if (file.without_reading++ == 0) file.first_without_reading = record.line;
    take_no_point(cells, record, !reads_as_time(time_text, pattern), file, true);
    return;
  }
  const bool shaped = thousands_shaped(co2_cell);
  cells.thousands_cells += shaped;
  cells.decimal_points |= decimal_pointed(co2_cell);
  if (!shaped && !possible_reading(*co2)) {
    count_impossible(file, record.line, co2_cell);
    if (reads_as_time(time_text, pattern)) {
      cells.trailing_first = 0;
      cells.trailing_timeless = false;
    } else {
      // An unreadable time among the readings is an error, whatever its reading.
      keep_first(cells.unreadable, record.line, time_text);
      take_no_point(cells, record, true, file, false, true);
    }
    return;
  }
  const std::int32_t file_offset = header_offset.value_or(0);
  if (pattern) {
    if (const auto time = held(pattern->read(time_text))) {
      take_point(cells, record.line, {*time, *co2, file_offset}, SlashReading::none, shaped);
    } else {
      keep_first(cells.unreadable, record.line, time_text);
      take_no_point(cells, record, true, file, false);
    }
    return;
  }
  if (const auto iso = read_iso_zoned(time_text); iso && point_time(iso->time)) {
    cells.zoned |= iso->offset_minutes.has_value();
    take_point(cells, record.line, {iso->time, *co2, iso->offset_minutes.value_or(file_offset)},
               SlashReading::none, shaped);
    return;
  }
  const auto day_first = held(read_slash_time(time_text, DateOrder::day_first));
  const auto month_first = held(read_slash_time(time_text, DateOrder::month_first));
  if (!day_first && !month_first) {
    keep_first(cells.unreadable, record.line, time_text);
    return take_no_point(cells, record, true, file, false);
  }
  if (!day_first) keep_first(cells.unreadable_day_first, record.line, time_text);
  if (!month_first) keep_first(cells.unreadable_month_first, record.line, time_text);
  take_point(cells, record.line, {day_first ? *day_first : *month_first, *co2, file_offset},
             day_first ? SlashReading::day_first : SlashReading::month_first, shaped);
}

// Records after the last reading, one of them with no time: a footer, left out with a note
// (and its rows no more counted as rows without a reading). A time unreadable among the
// readings stays an error.
void set_footer_aside(Cells& cells, LoggerFile& file) {
  if (cells.trailing_first == 0 || !cells.trailing_timeless || cells.read.empty()) return;
  file.notes.push_back(
      {.kind = NoteKind::footer, .line = cells.trailing_first, .last_line = cells.trailing_last});
  file.without_reading = cells.without_before;
  file.first_without_reading = cells.first_without_before;
  file.impossible = cells.impossible_before;
  if (file.impossible == 0) {
    file.first_impossible = 0;
    file.first_impossible_text.clear();
  }
  for (auto* error : {&cells.too_many_fields, &cells.unreadable, &cells.unreadable_day_first,
                      &cells.unreadable_month_first}) {
    if (*error && (*error)->line >= cells.trailing_first) error->reset();
  }
}

// The point's time under `order`; its own where its date is no slash date or reads alike.
LoggerTime time_under(const Cells& cells, std::size_t i, DateOrder order) {
  const SlashReading read = cells.marks[i].slash();
  const LoggerTime time = cells.points[i].time();
  const SlashReading wanted =
      order == DateOrder::day_first ? SlashReading::day_first : SlashReading::month_first;
  if (read == SlashReading::none || read == wanted) return time;
  const auto swapped = swap_day_and_month(time);
  return swapped && point_time(*swapped) ? *swapped : time;
}

// The median of the steps between `count` times, as milliseconds (steps past 49 days count
// as 49 days), 0 for fewer than two times; steps of 0 are left out.
template <typename TimeAt>
LoggerTime median_step(std::size_t count, TimeAt time_at) {
  std::vector<std::uint32_t> steps;
  steps.reserve(count);
  for (std::size_t i = 1; i < count; ++i) {
    const LoggerTime step = std::abs(time_at(i) - time_at(i - 1));
    if (step == 0) continue;
    steps.push_back(static_cast<std::uint32_t>(
        std::min<LoggerTime>(step, std::numeric_limits<std::uint32_t>::max())));
  }
  if (steps.empty()) return 0;
  const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
  std::nth_element(steps.begin(), middle, steps.end());
  return *middle;
}

// A step `signed_step` (along the file's order) is the usual one with the clock set back, or
// ahead, by an hour.
bool clock_back(LoggerTime signed_step, LoggerTime typical) {
  return typical > 0 && typical < hour / 2 &&
         std::abs(signed_step - (typical - hour)) <= typical / 2;
}
bool clock_ahead(LoggerTime signed_step, LoggerTime typical) {
  return typical > 0 && typical < hour / 2 &&
         std::abs(signed_step - (typical + hour)) <= typical / 2;
}

// How the times go under one reading of the dates: +1 oldest first, -1 newest first; the steps
// against that order (a clock set back an hour aside), the first of them, and those against
// it or longer than ten times the median step.
struct Steps {
  int direction = 1;
  std::size_t against = 0;
  std::uint64_t first_against_line = 0;
  std::size_t bad = 0;
};

template <typename TimeAt>
Steps steps_of(std::size_t count, const PointLines& lines, TimeAt time_at, LoggerTime typical) {
  Steps steps;
  std::size_t rising = 0;
  std::size_t falling = 0;
  for (std::size_t i = 1; i < count; ++i) {
    const LoggerTime step = time_at(i) - time_at(i - 1);
    rising += step > 0;
    falling += step < 0;
  }
  steps.direction = falling > rising ? -1 : 1;
  for (std::size_t i = 1; i < count; ++i) {
    const LoggerTime step = steps.direction * (time_at(i) - time_at(i - 1));
    const bool against = step < 0 && !clock_back(step, typical);
    if (against && steps.against++ == 0) steps.first_against_line = lines.line_of(i);
    if (against || step > 10 * typical) ++steps.bad;
  }
  return steps;
}

// The order of slash dates no rule decided: the reading whose steps go along the file's
// order, day first on a tie (with its note); an error when neither does.
std::optional<ImportError> order_by_steps(const Cells& cells, DateOrder& order, LoggerFile& file) {
  const auto at = [&](DateOrder o) {
    return [&cells, o](std::size_t i) { return time_under(cells, i, o); };
  };
  const LoggerTime typical = median_step(cells.points.size(), at(DateOrder::day_first));
  const std::size_t n = cells.points.size();
  const Steps day_first = steps_of(n, cells.lines, at(DateOrder::day_first), typical);
  const Steps month_first = steps_of(n, cells.lines, at(DateOrder::month_first), typical);
  if (day_first.against > 0 && month_first.against > 0) {
    return ImportError{.kind = ErrorKind::dates_out_of_order, .line = day_first.first_against_line};
  }
  order = month_first.bad < day_first.bad ? DateOrder::month_first : DateOrder::day_first;
  if (month_first.bad == day_first.bad) file.notes.push_back({.kind = NoteKind::ambiguous_dates});
  return std::nullopt;
}

// Whether a slash date reads otherwise month first.
bool ambiguous(const Cells& cells) {
  for (std::size_t i = 0; i < cells.points.size(); ++i) {
    if (cells.marks[i].slash() != SlashReading::none &&
        time_under(cells, i, DateOrder::month_first) != cells.points[i].time()) {
      return true;
    }
  }
  return false;
}

// The slash dates turned to the column's order; the first time that order cannot read.
std::optional<ImportError> settle_dates(std::string_view header, Cells& cells, LoggerFile& file) {
  if (cells.unreadable) return cells.unreadable;
  DateOrder order = DateOrder::day_first;
  if (const auto decided = cells.tally.decided(header)) {
    order = *decided;
  } else if (ambiguous(cells)) {
    if (auto error = order_by_steps(cells, order, file)) return error;
  }
  if (const auto& wrong = order == DateOrder::day_first ? cells.unreadable_day_first
                                                        : cells.unreadable_month_first) {
    return wrong;
  }
  for (std::size_t i = 0; i < cells.points.size(); ++i) {
    cells.points[i].set_time(time_under(cells, i, order));
  }
  return std::nullopt;
}

// In a file without zones and in order, oldest or newest first: a step of the usual interval
// less an hour is a clock set back, and the readings after it are placed an hour on; a step of
// an hour more is a clock set ahead, named (a real gap of an hour reads the same). Returns the
// instants the clock jumps ahead to.
std::vector<LoggerTime> place_across_clock_changes(std::vector<LoggerPoint>& points,
                                                   const PointLines& lines,
                                                   std::vector<ImportNote>& notes) {
  std::vector<LoggerTime> jumps;
  const auto time_at = [&points](std::size_t i) { return points[i].time(); };
  const LoggerTime typical = median_step(points.size(), time_at);
  if (points.size() < 3 || typical <= 0 || typical >= hour / 2) return jumps;
  const Steps steps = steps_of(points.size(), lines, time_at, typical);
  if (steps.against > 0) return jumps;
  std::int32_t offset = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const LoggerTime step = steps.direction * (points[i].time() - points[i - 1].time());
    if (clock_back(step, typical)) {
      offset -= 60 * steps.direction;
      notes.push_back({.kind = NoteKind::clock_back, .line = lines.line_of(i)});
    }
    points[i].set_offset_minutes(offset);
    if (clock_ahead(step, typical)) {
      notes.push_back({.kind = NoteKind::clock_ahead, .line = lines.line_of(i)});
      jumps.push_back(std::max(points[i].instant(), points[i - 1].instant()));
    }
  }
  return jumps;
}

// A column that groups thousands with a point: some cell is a point and three digits after one
// or two, which as a decimal would be an impossible reading, and no pointed cell is otherwise.
// Its marked points are then read as thousands (a d.ddd cell is exact in thousandths), else
// they are impossible readings, left out and counted in the file's order.
void settle_thousands(Cells& cells, LoggerFile& file) {
  file.thousands_points = cells.thousands_cells > 0 && !cells.decimal_points;
  auto& points = cells.points;
  if (file.thousands_points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (cells.marks[i].thousands_shaped()) points[i].co2 = std::round(points[i].co2 * 1000);
    }
    return;
  }
  if (cells.thousands_cells == 0) return;
  std::size_t kept = 0;
  std::size_t left_out = 0;
  std::uint64_t first_line = 0;
  double first_co2 = 0;
  PointLines kept_lines;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (cells.marks[i].thousands_shaped()) {
      if (left_out++ == 0) {
        first_line = cells.lines.line_of(i);
        first_co2 = points[i].co2;
      }
      continue;
    }
    kept_lines.add(cells.lines.line_of(i));
    points[kept++] = points[i];
  }
  points.resize(kept);
  cells.lines = std::move(kept_lines);
  if (file.impossible == 0 || first_line < file.first_impossible) {
    // The cell as written: one or two digits, a point and three.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", first_co2);
    file.first_impossible = first_line;
    file.first_impossible_text = text;
  }
  file.impossible += left_out;
}

// The full scales of common sensors.
constexpr double ceilings_ppm[] = {2000, 5000, 9999, 10000, 40000};

// Takes the runs of at least five readings at the record's maximum out, where that maximum is
// a full scale.
void set_ceiling_aside(LoggerFile& file) {
  auto& points = file.series.points;
  if (points.empty()) return;
  double top = points.front().co2;
  for (const LoggerPoint& p : points) top = std::max(top, p.co2);
  if (std::find(std::begin(ceilings_ppm), std::end(ceilings_ppm), top) == std::end(ceilings_ppm)) {
    return;
  }
  LoggerCeiling ceiling{.level = top};
  std::size_t kept = 0;
  std::size_t i = 0;
  while (i < points.size()) {
    std::size_t end = i;
    while (end < points.size() && points[end].co2 == top) ++end;
    if (end - i >= 5) {
      if (ceiling.readings == 0) ceiling.from = points[i].time();
      ceiling.to = points[end - 1].time();
      ceiling.readings += end - i;
      i = end;
      continue;
    }
    for (end = std::max(end, i + 1); i < end; ++i) points[kept++] = points[i];
  }
  if (ceiling.readings == 0) return;
  points.resize(kept);
  file.ceiling = ceiling;
}

// Size of a record as read, at least: its fields, their separators and its line break.
std::size_t record_size(const CsvRecord& record) {
  std::size_t size = record.fields.size();
  for (const std::string& field : record.fields) size += field.size();
  return size;
}

}  // namespace

namespace {

// The export's records into `reading`, whose error says why the reading stopped, if it did.
void read_records(CsvReader& reader, const LoggerRequest& request, std::uint64_t limit,
                  LoggerReading& reading) {
  CsvRecord header;
  if (!reader.next_within(header, header_limit)) {
    reading.error = reader.error()    ? *reader.error()
                    : reader.failed() ? ImportError{.kind = ErrorKind::read_failed}
                                      : ImportError{.kind = ErrorKind::empty_input};
    return;
  }
  if (header.problem == CsvRecord::Problem::too_long) {
    reading.error = ImportError{.kind = ErrorKind::header_too_long, .count = header_limit};
    return;
  }
  if (header.problem != CsvRecord::Problem::none) {
    reading.error = ImportError{.kind = ErrorKind::header_quotes};
    return;
  }
  auto columns = columns_of(header, request, reading.error);
  if (!columns) {
    // A logger's title lines above its header: the header is the first line that has both,
    // within the header's limit.
    CsvRecord candidate;
    std::optional<ImportError> ignored;
    std::size_t used = record_size(header);
    for (int k = 0; k < most_title_lines && used < header_limit &&
                    reader.next_within(candidate, header_limit - used);
         ++k) {
      if (candidate.problem == CsvRecord::Problem::too_long) {
        reading.error = ImportError{.kind = ErrorKind::header_too_long, .count = header_limit};
        return;
      }
      if (candidate.problem != CsvRecord::Problem::none) break;
      used += record_size(candidate);
      if ((columns = columns_of(candidate, request, ignored))) {
        header = std::move(candidate);
        reading.error.reset();
        break;
      }
    }
    if (reader.error()) {
      reading.error = *reader.error();
      return;
    }
    if (!columns) return;
  }

  LoggerFile& file = reading.file;
  const std::string time_header = header.fields[columns->time.time];
  const std::optional<std::int32_t> header_offset = header_offset_minutes(time_header);
  std::optional<TimeReader> pattern;
  if (request.date_format) pattern = TimeReader::with_pattern(*request.date_format);
  std::vector<std::string> others = header.fields;
  others[columns->time.time].clear();
  const std::optional<std::size_t> clock_index = find_time_column(others);
  bool clock_decided = !clock_index;
  Cells cells;
  cells.zoned = header_offset.has_value();
  CsvRecord record;
  const std::size_t header_fields = header.fields.size();
  while (reader.next(record)) {
    if (++file.rows > limit) {
      reading.error = ImportError{.kind = ErrorKind::too_many_readings,
                                  .count = static_cast<std::size_t>(limit)};
      return;
    }
    if (auto error = record_error(record)) {
      reading.error = std::move(error);
      return;
    }
    const std::size_t at = columns->time.time;
    if (!clock_decided && at < record.fields.size() && !record.fields[at].empty()) {
      // Date and time of day in two columns (Data;Hora): a date without a clock, and a clock.
      clock_decided = true;
      if (record.fields[at].find(':') == std::string::npos && *clock_index < record.fields.size() &&
          read_time_of_day(record.fields[*clock_index])) {
        columns->time.clock = clock_index;
      }
    }
    if (record.fields.size() > header_fields && !cells.too_many_fields &&
        std::any_of(record.fields.begin() + static_cast<std::ptrdiff_t>(header_fields),
                    record.fields.end(),
                    [](const std::string& field) { return !trim_ascii_space(field).empty(); })) {
      // An unquoted decimal comma, most often: the reading the record seems to give is not the
      // one it holds.
      cells.too_many_fields = ImportError{.kind = ErrorKind::field_count,
                                          .line = record.line,
                                          .count = record.fields.size(),
                                          .expected = header_fields,
                                          .comma_separated = reader.format().separator == ','};
    }
    take_record(record, columns->time, columns->co2, pattern, header_offset, file, cells);
  }
  if (reader.error()) {
    reading.error = *reader.error();
    return;
  }
  set_footer_aside(cells, file);
  if (reader.failed()) {
    reading.error = ImportError{.kind = ErrorKind::read_failed};
    return;
  }
  // The first of the record's errors in the file; on one line, its fields, which may have
  // shifted its time out of its column.
  if (cells.too_many_fields &&
      (!cells.unreadable || cells.too_many_fields->line <= cells.unreadable->line)) {
    reading.error = std::move(cells.too_many_fields);
    return;
  }
  cells.points = cells.read.take();
  cells.marks = cells.read_marks.take();
  if (pattern) {
    reading.error = cells.unreadable;
  } else {
    reading.error = settle_dates(time_header, cells, file);
  }
  if (reading.error) return;
  settle_thousands(cells, file);
  std::vector<PointMarks>().swap(cells.marks);
  std::vector<LoggerTime> jumps;
  if (!cells.zoned) jumps = place_across_clock_changes(cells.points, cells.lines, file.notes);
  cells.lines = {};
  file.series = tidy_readings(std::move(cells.points));
  set_ceiling_aside(file);
  for (const LoggerTime jump : jumps) {
    const auto& points = file.series.points;
    const auto at = std::lower_bound(
        points.begin(), points.end(), jump,
        [](const LoggerPoint& p, LoggerTime instant) { return p.instant() < instant; });
    if (at != points.begin() && at != points.end()) {
      file.series.clock_jumps.push_back(static_cast<std::size_t>(at - points.begin()));
    }
  }
}

}  // namespace

LoggerReading read_logger_file(std::istream& in, const LoggerRequest& request,
                               std::uint64_t limit) {
  LoggerReading reading;
  CsvReader reader(in, CsvReader::detect);
  reading.encoding = reader.format().encoding;
  read_records(reader, request, limit, reading);
  // Text that is not UTF-8 past the first 64 KiB, after ASCII alone, turns the reading to
  // Windows-1252 there.
  if (reader.switched_to_windows_1252()) reading.encoding = TextEncoding::windows_1252;
  return reading;
}

LoggerReading read_logger_file(std::string_view bytes, const LoggerRequest& request,
                               std::uint64_t limit) {
  std::istringstream in{std::string(bytes)};
  return read_logger_file(in, request, limit);
}

}  // namespace orvasta::import
