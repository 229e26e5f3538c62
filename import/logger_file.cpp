#include "import/logger_file.h"

#include <cmath>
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

// The cells read as times and readings, the column's time format decided from all of them.
std::optional<ImportError> read_points(const std::vector<RawReading>& raw,
                                       const TimeReader& time_reader, LoggerFile& file) {
  std::vector<LoggerPoint> points;
  points.reserve(raw.size());
  for (const RawReading& r : raw) {
    const std::string co2_text = decimal_point_text(trim_ascii_space(r.co2));
    const auto co2 = read_real(co2_text);
    if (!co2 || !std::isfinite(*co2)) {
      if (file.without_reading++ == 0) file.first_without_reading = r.line;
      continue;
    }
    const auto time = time_reader.read(r.time);
    if (!time) {
      return ImportError{.kind = ErrorKind::unreadable_time, .line = r.line, .text = r.time};
    }
    points.push_back({*time, *co2, r.line});
  }
  file.series = tidy_readings(std::move(points));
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
