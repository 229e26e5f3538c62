#include "import/logger_file.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <vector>

#include "model/number_text.h"

namespace orvasta::import {
namespace {

// A header longer than this is refused as soon as it is seen to be, so that an input with no
// line break (or no text) is not read to its end first.
constexpr std::size_t header_limit = encoding_window;

// One record's two cells as read, before the column's time format is decided.
struct RawReading {
  std::string time;
  std::string co2;
  std::uint64_t line = 0;
};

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

// Every record's two cells, after the header that names them.
std::optional<ImportError> read_cells(CsvReader& reader, std::size_t time_index,
                                      std::size_t co2_index, std::uint64_t limit, LoggerFile& file,
                                      std::vector<RawReading>& raw) {
  CsvRecord record;
  while (reader.next(record)) {
    if (++file.rows > limit) {
      return ImportError{.kind = ErrorKind::too_many_readings,
                         .count = static_cast<std::size_t>(limit)};
    }
    if (auto error = record_error(record)) return error;
    RawReading reading;
    reading.line = record.line;
    if (time_index < record.fields.size()) reading.time = std::move(record.fields[time_index]);
    if (co2_index < record.fields.size()) reading.co2 = std::move(record.fields[co2_index]);
    raw.push_back(std::move(reading));
  }
  if (reader.error()) return reader.error();
  if (reader.failed()) return ImportError{.kind = ErrorKind::read_failed};
  return std::nullopt;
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

// A column that groups thousands with a point: every cell with a point is a point and three
// digits, and some such cell would be an impossible reading as a decimal. A logger that
// writes three decimals writes them in every cell, and its readings are in the hundreds.
bool groups_thousands(const std::vector<RawReading>& raw) {
  bool any = false;
  for (const RawReading& r : raw) {
    const std::string_view cell = trim_ascii_space(r.co2);
    const auto point = cell.find('.');
    if (point == std::string_view::npos) continue;
    if (cell.size() != point + 4 || cell.find_first_not_of("0123456789.") != cell.npos) {
      return false;
    }
    if (thousands_shaped(cell)) {
      any = true;
    } else if (point > 3) {
      return false;
    }
  }
  return any;
}

bool possible_reading(double co2) { return std::isfinite(co2) && co2 >= 100 && co2 <= 100'000; }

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
  std::vector<LoggerPoint> kept;
  kept.reserve(points.size());
  LoggerCeiling ceiling{.level = top};
  std::size_t i = 0;
  while (i < points.size()) {
    std::size_t end = i;
    while (end < points.size() && points[end].co2 == top) ++end;
    if (end - i >= 5) {
      if (ceiling.readings == 0) ceiling.from = points[i].time;
      ceiling.to = points[end - 1].time;
      ceiling.readings += end - i;
      i = end;
      continue;
    }
    kept.insert(kept.end(), points.begin() + static_cast<std::ptrdiff_t>(i),
                points.begin() + static_cast<std::ptrdiff_t>(std::max(end, i + 1)));
    i = std::max(end, i + 1);
  }
  if (ceiling.readings == 0) return;
  points = std::move(kept);
  file.ceiling = ceiling;
}

// The cells read as times and readings, the column's time format decided from all of them.
std::optional<ImportError> read_points(const std::vector<RawReading>& raw,
                                       const TimeReader& time_reader, LoggerFile& file) {
  std::vector<LoggerPoint> points;
  points.reserve(raw.size());
  file.thousands_points = groups_thousands(raw);
  std::string co2_text;
  for (const RawReading& r : raw) {
    const std::string_view cell = trim_ascii_space(r.co2);
    if (file.thousands_points && thousands_shaped(cell)) {
      co2_text.assign(cell);
      co2_text.erase(co2_text.find('.'), 1);
    } else {
      co2_text = decimal_point_text(cell);
    }
    const auto co2 = read_real(co2_text);
    if (!co2) {
      if (file.without_reading++ == 0) file.first_without_reading = r.line;
      continue;
    }
    if (!possible_reading(*co2)) {
      if (file.impossible++ == 0) {
        file.first_impossible = r.line;
        file.first_impossible_text = std::string(cell);
      }
      continue;
    }
    const auto time = time_reader.read(r.time);
    if (!time) {
      return ImportError{.kind = ErrorKind::unreadable_time, .line = r.line, .text = r.time};
    }
    points.push_back({*time, *co2, r.line});
  }
  file.series = tidy_readings(std::move(points));
  set_ceiling_aside(file);
  return std::nullopt;
}

}  // namespace

LoggerReading read_logger_file(std::istream& in, const LoggerRequest& request,
                               std::uint64_t limit) {
  LoggerReading reading;
  CsvReader reader(in, CsvReader::detect);
  reading.encoding = reader.format().encoding;
  CsvRecord header;
  if (!reader.next_within(header, header_limit)) {
    reading.error = reader.error()    ? *reader.error()
                    : reader.failed() ? ImportError{.kind = ErrorKind::read_failed}
                                      : ImportError{.kind = ErrorKind::empty_input};
    return reading;
  }
  if (header.problem == CsvRecord::Problem::too_long) {
    reading.error = ImportError{.kind = ErrorKind::header_too_long, .count = header_limit};
    return reading;
  }
  if (header.problem != CsvRecord::Problem::none) {
    reading.error = ImportError{.kind = ErrorKind::header_quotes};
    return reading;
  }
  const auto time_index = column_of(header, request.time_column, find_time_column(header.fields),
                                    ErrorKind::no_time_column, reading.error);
  if (!time_index) return reading;
  const auto co2_index = column_of(header, request.co2_column, find_co2_column(header.fields),
                                   ErrorKind::no_co2_column, reading.error);
  if (!co2_index) return reading;

  std::vector<RawReading> raw;
  reading.error = read_cells(reader, *time_index, *co2_index, limit, reading.file, raw);
  if (reading.error) return reading;
  std::vector<std::string_view> times;
  times.reserve(raw.size());
  for (const RawReading& r : raw) times.push_back(r.time);
  const TimeReader time_reader = request.date_format
                                     ? TimeReader::with_pattern(*request.date_format)
                                     : TimeReader::for_column(header.fields[*time_index], times);
  reading.error = read_points(raw, time_reader, reading.file);
  return reading;
}

LoggerReading read_logger_file(std::string_view bytes, const LoggerRequest& request,
                               std::uint64_t limit) {
  std::istringstream in{std::string(bytes)};
  return read_logger_file(in, request, limit);
}

}  // namespace orvasta::import
