#pragma once
// A CO₂ logger's export read whole: its columns found (or named), every record's time and
// reading, and the readings tidied into a series.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/csv.h"
#include "import/errors.h"
#include "import/logger.h"

namespace orvasta::import {

// What the caller says of the file; each missing column is found by its name.
struct LoggerRequest {
  std::optional<std::string> time_column;  // a column's name or its number from 1
  std::optional<std::string> co2_column;
  std::optional<std::string> date_format;  // a pattern check_time_pattern accepts
};

// A sensor's ceiling: the readings at the record's maximum, where that is a common sensor's
// full scale, in runs of at least five.
struct LoggerCeiling {
  double level = 0;  // ppm
  std::size_t readings = 0;
  LoggerTime from = 0;  // the first and the last of them
  LoggerTime to = 0;
};

struct LoggerFile {
  LoggerSeries series;              // without the impossible readings nor the ceiling's
  std::size_t rows = 0;             // records after the header
  std::size_t without_reading = 0;  // rows whose CO₂ cell is empty or no number
  std::uint64_t first_without_reading = 0;
  // Readings below 100 ppm, above 100,000 ppm or not finite; the first as written.
  std::size_t impossible = 0;
  std::uint64_t first_impossible = 0;
  std::string first_impossible_text;
  std::optional<LoggerCeiling> ceiling;
  bool thousands_points = false;  // the CO₂ column writes 1.802 for 1802
  std::vector<ImportNote> notes;  // what the front end shows as warnings, in the file's order
};

struct LoggerReading {
  TextEncoding encoding = TextEncoding::utf8;  // known even when the reading failed
  std::optional<ImportError> error;            // none when `file` is read
  LoggerFile file;
};

// A record with more readings than this is refused: far past any logger's, it is an endless
// input or no record.
inline constexpr std::uint64_t reading_limit = 100'000'000;

// Reads the export from a stream its caller opened; a read that fails is an error of kind
// read_failed, whose reason the stream's owner knows. The header must end within
// encoding_window bytes (else header_too_long); a NUL byte or malformed UTF-16 ends the reading
// with its error; more than `limit` rows after the header are too_many_readings.
LoggerReading read_logger_file(std::istream& in, const LoggerRequest& request = {},
                               std::uint64_t limit = reading_limit);
// The same from the file's bytes.
LoggerReading read_logger_file(std::string_view bytes, const LoggerRequest& request = {},
                               std::uint64_t limit = reading_limit);

}  // namespace orvasta::import
