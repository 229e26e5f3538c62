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

struct LoggerFile {
  LoggerSeries series;
  std::size_t rows = 0;             // records after the header
  std::size_t without_reading = 0;  // rows whose CO₂ cell is empty or no number
  std::uint64_t first_without_reading = 0;
  std::vector<ImportNote> notes;  // what the front end shows as warnings, in the file's order
};

struct LoggerReading {
  TextEncoding encoding = TextEncoding::utf8;  // known even when the reading failed
  std::optional<ImportError> error;            // none when `file` is read
  LoggerFile file;
};

// Reads the export from a stream its caller opened; a read that fails is an error of kind
// read_failed, whose reason the stream's owner knows.
LoggerReading read_logger_file(std::istream& in, const LoggerRequest& request = {});
// The same from the file's bytes.
LoggerReading read_logger_file(std::string_view bytes, const LoggerRequest& request = {});

}  // namespace orvasta::import
