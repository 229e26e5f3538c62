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

// A time as written in the file, in milliseconds from 1970-01-01 00:00 of the same clock: the
// times of day of --de and --ate are the ones the file shows. A zone written after it (Z,
// +hh:mm) is the clock's offset from UTC, which read_iso_zoned gives apart.
using LoggerTime = std::int64_t;

inline constexpr LoggerTime milliseconds_per_minute = 60'000;

inline constexpr LoggerTime milliseconds_per_day = 86'400'000;

// How the slash dates of a file are ordered: 26/09/2023 or 03/28/2026.
enum class DateOrder { day_first, month_first };

// yyyy-mm-dd or yyyy/mm/dd, a space or T, H:mm with optional :ss and a fraction, and an
// optional Z or ±hh[:mm].
std::optional<LoggerTime> read_iso_time(std::string_view text);

// The same with its zone: the clock's offset from UTC in minutes, none when no zone is written.
struct ZonedTime {
  LoggerTime time = 0;
  std::optional<std::int32_t> offset_minutes;
};
std::optional<ZonedTime> read_iso_zoned(std::string_view text);

// The offset a header cell gives its column's times: "Date Time, GMT-03:00", "hora (UTC+1)".
std::optional<std::int32_t> header_offset_minutes(std::string_view header);

// d/m/yyyy or m/d/yyyy by `order` (or yy, of 2000 to 2099), a space, H:mm with optional :ss, an
// optional AM or PM (12 AM is midnight, 12 PM noon).
std::optional<LoggerTime> read_slash_time(std::string_view text, DateOrder order);

// A pattern as strftime writes one: %d %m %Y %y %H %I %M %S %p, %f (a fraction of a second),
// %s (seconds since 1970), %% ; a space matches any run of spaces, anything else itself. The
// pattern's problem as a message, when it has one.
std::optional<std::string> check_time_pattern(std::string_view pattern);
std::optional<LoggerTime> read_patterned_time(std::string_view text, std::string_view pattern);

// What a column's slash dates tell of their order, value by value.
class SlashDateTally {
 public:
  void add(std::string_view value);
  // A day or a month above 12 tells; else a header that names it ("Time(MM/DD/YYYY h:mm:ss
  // A)", "Time(dd/mm/yyyy)"); else AM/PM means month first, as the US writes; else (days
  // and months above 12 both) day first; else none.
  std::optional<DateOrder> decided(std::string_view header) const;

 private:
  bool day_above_12_ = false;
  bool month_above_12_ = false;
  bool meridiem_ = false;
};

// The date of `time` with its day and month swapped, its time of day kept: the other reading
// of a slash date; none when that is no date (a day above 12).
std::optional<LoggerTime> swap_day_and_month(LoggerTime time);

// How a file's time column reads: a pattern given with --formato-data, else each value as ISO
// or as a slash date in the file's order.
class TimeReader {
 public:
  // The slash dates' order for the whole column as SlashDateTally decides it, else day first.
  static TimeReader for_column(std::string_view header, std::span<const std::string_view> values);
  static TimeReader with_pattern(std::string pattern);
  static TimeReader with_order(DateOrder order);

  std::optional<LoggerTime> read(std::string_view text) const;
  // The same with an ISO time's zone.
  std::optional<ZonedTime> read_zoned(std::string_view text) const;
  DateOrder order() const { return order_; }
  bool patterned() const { return pattern_.has_value(); }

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

// The times a point holds: 48 bits of milliseconds, about 4,400 years either side of 1970. A
// time outside them reads as no time.
inline constexpr LoggerTime latest_point_time = (LoggerTime{1} << 47) - 1;
inline constexpr LoggerTime earliest_point_time = -(LoggerTime{1} << 47);
constexpr bool point_time(LoggerTime time) {
  return time >= earliest_point_time && time <= latest_point_time;
}

// A reading in 16 bytes, since a year of minutes is half a million of them: the time on the
// file's clock and the clock's offset share one word. The offset is from UTC (or, in a file
// without zones, from the clock of its first reading), so that readings are placed and spaced
// by instant(), across clock changes.
class LoggerPoint {
 public:
  LoggerPoint() = default;
  // `time` within point_time().
  LoggerPoint(LoggerTime time, double co2_ppm, std::int32_t offset_minutes = 0)
      : co2(co2_ppm), clock_(pack(time, offset_minutes)) {}

  LoggerTime time() const { return static_cast<LoggerTime>(clock_) >> 16; }
  std::int32_t offset_minutes() const { return static_cast<std::int16_t>(clock_ & 0xffff); }
  LoggerTime instant() const {
    return time() - LoggerTime{offset_minutes()} * milliseconds_per_minute;
  }
  void set_time(LoggerTime time) { clock_ = pack(time, offset_minutes()); }
  void set_offset_minutes(std::int32_t offset) { clock_ = pack(time(), offset); }

  double co2 = 0;  // ppm

 private:
  static std::uint64_t pack(LoggerTime time, std::int32_t offset) {
    return static_cast<std::uint64_t>(time) << 16 |
           static_cast<std::uint16_t>(static_cast<std::int16_t>(offset));
  }
  std::uint64_t clock_ = 0;
};
static_assert(sizeof(LoggerPoint) == 16);

struct LoggerGap {
  LoggerTime from = 0;  // the last reading before it, on the file's clock
  LoggerTime to = 0;    // the first reading after it
};

struct LoggerSeries {
  std::vector<LoggerPoint> points;  // by instant, each instant once
  std::size_t repeated_times = 0;   // readings dropped for an instant already read
  LoggerTime typical_step = 0;      // the median interval, ms
  std::vector<LoggerGap> gaps;      // intervals longer than twice the typical one
  // The points the file's clock jumps an hour ahead to reach (by index, the jump between the
  // point before and this one), in a file without zones: a window found in the readings never
  // spans one.
  std::vector<std::size_t> clock_jumps;
};

// Sorts by instant (readings of the same instant keep the file's order, and the first is
// kept), in place: a record already in order is only checked.
LoggerSeries tidy_readings(std::vector<LoggerPoint> points);

}  // namespace orvasta::import
