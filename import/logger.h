#pragma once
// A CO₂ logger's export as a time series: its times as the loggers write them, its columns
// found by their names, and the readings sorted by time, without repeated times, with the
// gaps between them named.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvasta::import {

// A time as written in the file, in milliseconds from 1970-01-01 00:00 of the same clock: a
// zone written after it (Z, +hh:mm) is read and set aside, so that the times of day of --de and
// --ate are the ones the file shows.
using LoggerTime = std::int64_t;

inline constexpr LoggerTime milliseconds_per_day = 86'400'000;

// How the slash dates of a file are ordered: 26/09/2023 or 03/28/2026.
enum class DateOrder { day_first, month_first };

// yyyy-mm-dd or yyyy/mm/dd, a space or T, H:mm with optional :ss and a fraction, and an
// optional Z or ±hh[:mm].
std::optional<LoggerTime> read_iso_time(std::string_view text);

// d/m/yyyy or m/d/yyyy by `order`, a space, H:mm with optional :ss, an optional AM or PM
// (12 AM is midnight, 12 PM noon).
std::optional<LoggerTime> read_slash_time(std::string_view text, DateOrder order);

// A pattern as strftime writes one: %d %m %Y %y %H %I %M %S %p, %f (a fraction of a second),
// %s (seconds since 1970), %% ; a space matches any run of spaces, anything else itself. The
// pattern's problem as a message, when it has one.
std::optional<std::string> check_time_pattern(std::string_view pattern);
std::optional<LoggerTime> read_patterned_time(std::string_view text, std::string_view pattern);

// How a file's time column reads: a pattern given with --formato-data, else each value as ISO
// or as a slash date in the file's order.
class TimeReader {
 public:
  // Decides the slash dates' order for the whole column: a day or a month above 12 tells; else
  // a header that names it ("Time(MM/DD/YYYY h:mm:ss A)", "Time(dd/mm/yyyy)"); else AM/PM
  // means month first, as the US writes; else day first.
  static TimeReader for_column(std::string_view header, std::span<const std::string_view> values);
  static TimeReader with_pattern(std::string pattern);

  std::optional<LoggerTime> read(std::string_view text) const;
  DateOrder order() const { return order_; }

 private:
  DateOrder order_ = DateOrder::day_first;
  std::optional<std::string> pattern_;
};

// "19:00" or "19:00:30": milliseconds from midnight.
std::optional<LoggerTime> read_time_of_day(std::string_view text);

// The time as the output shows it: "2023-09-26 07:26:38", with ".250" when it has a fraction.
std::string format_logger_time(LoggerTime time);

// The columns a logger's header names. The time: "Time(...)", "time", "date", "datetime",
// "timestamp", "data", "hora" and the like; the CO₂: "Carbon dioxide(ppm)", "co2", "co2_ppm",
// "rco2", "CO₂ (ppm)". Names are compared without case, accents, spaces or punctuation; the
// first column that matches.
std::optional<std::size_t> find_time_column(std::span<const std::string> header);
std::optional<std::size_t> find_co2_column(std::span<const std::string> header);

// A column named on the command line: its name as above, or its number from 1.
std::optional<std::size_t> find_named_column(std::span<const std::string> header,
                                             std::string_view name);

struct LoggerPoint {
  LoggerTime time = 0;
  double co2 = 0;          // ppm
  std::uint64_t line = 0;  // where the reading stands in the file, from 1
};

struct LoggerGap {
  LoggerTime from = 0;  // the last reading before it
  LoggerTime to = 0;    // the first reading after it
};

struct LoggerSeries {
  std::vector<LoggerPoint> points;  // by time, each time once
  std::size_t repeated_times = 0;   // readings dropped for a time already read
  LoggerTime typical_step = 0;      // the median interval, ms
  std::vector<LoggerGap> gaps;      // intervals longer than twice the typical one
};

// Sorts by time (readings of the same time keep the file's order, and the first is kept).
LoggerSeries tidy_readings(std::vector<LoggerPoint> points);

}  // namespace orvasta::import
