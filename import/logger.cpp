/*
 * Reads the time cells of a logger's export into milliseconds on the clock the file shows, writes
 * them back as text, finds the columns by name and tidies the readings into a series. Each time
 * reader walks its text with a `Scan`, gathers the fields in a `Parts` and refuses text left over,
 * so a half-read cell gives none and not a wrong time. Fields are taken by digit count alone;
 * their ranges are checked afterwards, for a full date in `assemble`. A slash date's order can't
 * be told from one cell, so `SlashDateTally` must see the column's values before `decided` is
 * asked, and `TimeReader` then carries the answer.
 */
#include "import/logger.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "import/text.h"
#include "model/number_text.h"

namespace orvasta::import {
namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (H. Hinnant's
// days_from_civil).
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  // January and February count as months 10 and 11 of the year before, which puts the leap day
  // last: 2024-02-29 becomes day 365, counted from 0, of the year that began in March 2023.
  year -= month <= 2;
  // Division truncates toward zero, so 399 is taken off a negative year to round down: year -1
  // falls in era -1 as its year 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  // (153 * m + 2) / 5 is the number of days before month m, counted from March as 0: for April,
  // 155 / 5 = 31.
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era of 400 years has 146097 days, and 719468 days run from 0000-03-01 to 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// The inverse of `days_from_civil`, with the same years from March; days before 1970 are negative
// and round down to their era.
Civil civil_from_days(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  // The leap days are taken out before dividing by 365. The last term is for the era's final day:
  // 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Undoes the month formula: day 31 gives 157 / 153 = 1, April, and the next line makes it the
  // 1st.
  const unsigned mp = (5 * day_of_year + 2) / 153;
  const unsigned day = day_of_year - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2), month, day};
}

bool leap(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// `month` must be 1 to 12, as it indexes the table unchecked; callers test it first.
unsigned days_in_month(std::int64_t year, unsigned month) {
  static constexpr std::array<unsigned, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : days[month - 1];
}

// A cursor over a text being read.
struct Scan {
  // A view only: the text must outlive the scan.
  std::string_view text;
  std::size_t at = 0;

  bool done() const { return at == text.size(); }
  bool digit() const { return at < text.size() && text[at] >= '0' && text[at] <= '9'; }
  // Moves on only when the character is there, so a caller can try one after another.
  bool take(char c) {
    if (at < text.size() && text[at] == c) return ++at, true;
    return false;
  }
  // Between `fewest` and `most` digits.
  std::optional<unsigned> number(std::size_t fewest, std::size_t most) {
    // Stops at `most` even when more digits follow: "123" read as one or two digits gives 12 and
    // leaves the 3 for the next step to refuse. On failure the digits read stay consumed, so
    // callers give up or start a new scan.
    unsigned value = 0;
    std::size_t count = 0;
    while (count < most && digit())
      value = value * 10 + static_cast<unsigned>(text[at++] - '0'), ++count;
    if (count < fewest) return std::nullopt;
    return value;
  }
  // One or more spaces.
  bool spaces() {
    const std::size_t start = at;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    return at > start;
  }
  // A fraction's digits as milliseconds (past three they are dropped).
  unsigned fraction() {
    unsigned ms = 0;
    std::size_t count = 0;
    while (digit()) {
      if (count < 3) ms = ms * 10 + static_cast<unsigned>(text[at] - '0');
      ++count, ++at;
    }
    // Fills up a short fraction: ".5" is 500 ms, ".25" is 250.
    for (; count < 3; ++count) ms *= 10;
    return ms;
  }
  // AM or PM in any case, with or without the points of "a.m.": 0, 12, or none.
  std::optional<unsigned> meridiem() {
    if (at >= text.size()) return std::nullopt;
    // Setting bit 0x20 turns an ASCII capital into its small letter.
    const char c = static_cast<char>(text[at] | 0x20);
    if (c != 'a' && c != 'p') return std::nullopt;
    std::size_t next = at + 1;
    if (next < text.size() && text[next] == '.') ++next;
    if (next >= text.size() || (text[next] | 0x20) != 'm') return std::nullopt;
    ++next;
    if (next < text.size() && text[next] == '.') ++next;
    // The cursor moves only once the M is found; otherwise the letters stay unread and the
    // caller's check for leftover text refuses them.
    at = next;
    return c == 'p' ? 12u : 0u;
  }
};

// The defaults stand for what a pattern doesn't name: "%H:%M" alone gives a time on 1970-01-01.
struct Parts {
  std::int64_t year = 1970;
  unsigned month = 1;
  unsigned day = 1;
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
  unsigned millisecond = 0;
  std::optional<unsigned> meridiem;
};

// Checks the ranges of the fields together and turns them into milliseconds; none when they make
// no date or time.
std::optional<LoggerTime> assemble(Parts p) {
  if (p.meridiem) {
    // With AM or PM the hour is of a 12-hour clock, so 0 and 13 are refused.
    if (p.hour < 1 || p.hour > 12) return std::nullopt;
    // 12 wraps to 0 before the half day is added: 12 AM is 0, 12 PM is 12, 3 PM is 15.
    p.hour = p.hour % 12 + *p.meridiem;
  }
  // The month is tested before `days_in_month` uses it as an index.
  if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > days_in_month(p.year, p.month)) {
    return std::nullopt;
  }
  if (p.hour > 23 || p.minute > 59 || p.second > 59) return std::nullopt;
  const std::int64_t days = days_from_civil(p.year, p.month, p.day);
  const std::int64_t seconds = ((days * 24 + p.hour) * 60 + p.minute) * 60 + p.second;
  return seconds * 1000 + p.millisecond;
}

// H:mm with optional :ss and fraction.
bool clock_of(Scan& s, Parts& p) {
  // Only the shape is checked here: "99:99" passes, and the caller must check the ranges.
  const auto hour = s.number(1, 2);
  if (!hour || !s.take(':')) return false;
  const auto minute = s.number(2, 2);
  if (!minute) return false;
  p.hour = *hour;
  p.minute = *minute;
  // A colon after the minutes commits to seconds: "07:26:" is refused.
  if (s.take(':')) {
    const auto second = s.number(2, 2);
    if (!second) return false;
    p.second = *second;
    if (s.take('.') || s.take(',')) {
      // `fraction` gives 0 for no digits, so a bare point has to be refused here.
      if (!s.digit()) return false;
      p.millisecond = s.fraction();
    }
  }
  return true;
}

// ±hh, ±hhmm or ±hh:mm, in minutes east of UTC.
std::optional<std::int32_t> zone_offset(Scan& s) {
  const bool negative = s.take('-');
  if (!negative && !s.take('+')) return std::nullopt;
  const auto hours = s.number(2, 2);
  if (!hours) return std::nullopt;
  unsigned minutes = 0;
  s.take(':');
  if (s.digit()) {
    const auto m = s.number(2, 2);
    if (!m) return std::nullopt;
    minutes = *m;
  }
  // "-0330" gives 3 * 60 + 30 = 210, returned as -210.
  const auto offset = static_cast<std::int32_t>(*hours * 60 + minutes);
  return negative ? -offset : offset;
}

// A column's name as it is matched: without case, accents, spaces or punctuation.
std::u32string normalized(std::string_view name) {
  return fold_name(name, NameFolding{.strip_punctuation = true});
}

// The leftmost match wins; `matches` is given the name already normalized.
template <typename Predicate>
std::optional<std::size_t> first_column(std::span<const std::string> header, Predicate matches) {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (matches(normalized(header[i]))) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ZonedTime> read_iso_zoned(std::string_view text) {
  Scan s{trim_ascii_space(text)};
  Parts p;
  const auto year = s.number(4, 4);
  if (!year) return std::nullopt;
  p.year = *year;
  // The first separator is kept and required again after the month, so "2023-09/26" is refused.
  const char separator = s.take('-') ? '-' : (s.take('/') ? '/' : '\0');
  if (separator == '\0') return std::nullopt;
  const auto month = s.number(1, 2);
  if (!month || !s.take(separator)) return std::nullopt;
  const auto day = s.number(1, 2);
  if (!day) return std::nullopt;
  p.month = *month;
  p.day = *day;
  if (!s.take('T') && !s.spaces()) return std::nullopt;
  if (!clock_of(s, p)) return std::nullopt;
  s.spaces();
  std::optional<std::int32_t> offset;
  if (s.take('Z')) {
    // Z is a known offset of 0, unlike none, which says that no zone was written.
    offset = 0;
  } else if (s.at < s.text.size() && (s.text[s.at] == '+' || s.text[s.at] == '-')) {
    offset = zone_offset(s);
    // Once a sign is seen a zone must follow; a malformed one refuses the whole time.
    if (!offset) return std::nullopt;
  }
  if (!s.done()) return std::nullopt;
  const auto time = assemble(p);
  if (!time) return std::nullopt;
  // The offset is handed on beside the time and not applied to it.
  return ZonedTime{*time, offset};
}

std::optional<LoggerTime> read_iso_time(std::string_view text) {
  const auto zoned = read_iso_zoned(text);
  if (!zoned) return std::nullopt;
  return zoned->time;
}

std::optional<std::int32_t> header_offset_minutes(std::string_view header) {
  std::string upper(header);
  // Changes ASCII letters byte for byte, so a position found in `upper` is the same in `header`.
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const std::string_view zone : {"GMT", "UTC"}) {
    // A mention with no offset after it is passed over for the next one; UTC is tried once no GMT
    // gives an offset.
    for (std::size_t at = upper.find(zone); at != std::string::npos;
         at = upper.find(zone, at + 1)) {
      Scan s{header, at + zone.size()};
      if (const auto offset = zone_offset(s)) return offset;
    }
  }
  return std::nullopt;
}

std::optional<LoggerTime> read_slash_time(std::string_view text, DateOrder order) {
  Scan s{trim_ascii_space(text)};
  Parts p;
  const auto first = s.number(1, 2);
  if (!first || !s.take('/')) return std::nullopt;
  const auto second = s.number(1, 2);
  if (!second || !s.take('/')) return std::nullopt;
  // Four digits, or two of this century, as HOBO loggers write them.
  const std::size_t year_start = s.at;
  const auto year = s.number(2, 4);
  const std::size_t year_digits = s.at - year_start;
  // Three digits are no year, and a clock must follow after a space: a date alone is refused.
  if (!year || year_digits == 3 || !s.spaces()) return std::nullopt;
  p.year = year_digits == 2 ? 2000 + *year : *year;
  // The wrong order is often caught by `assemble`: 03/28/2026 read day first has month 28 and
  // gives none.
  p.day = order == DateOrder::day_first ? *first : *second;
  p.month = order == DateOrder::day_first ? *second : *first;
  if (!clock_of(s, p)) return std::nullopt;
  s.spaces();
  p.meridiem = s.meridiem();
  if (!s.done()) return std::nullopt;
  return assemble(p);
}

std::optional<std::string> check_time_pattern(std::string_view pattern) {
  bool date_or_time = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (i + 1 == pattern.size()) return "O formato de data termina em %.";
    const char c = pattern[++i];
    // These letters mirror the cases of `read_patterned_time`; a field added to one has to be
    // added to the other.
    if (std::string_view("dmYyHIMSpfs").find(c) != std::string_view::npos) {
      date_or_time = true;
    } else if (c != '%') {
      std::string message = "Campo desconhecido no formato de data: %";
      message += c;
      message += " (use %d %m %Y %y %H %I %M %S %p %f %s).";
      return message;
    }
  }
  // A pattern of plain text alone would read each matching cell as 1970-01-01 00:00.
  if (!date_or_time) return std::string("O formato de data não tem campo de data nem de hora.");
  return std::nullopt;
}

std::optional<LoggerTime> read_patterned_time(std::string_view text, std::string_view pattern) {
  Scan s{trim_ascii_space(text)};
  Parts p;
  // Set by %s, and then returned in place of whatever the other fields gave.
  std::optional<LoggerTime> epoch;
  bool negative = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == ' ') {
      if (!s.spaces()) return std::nullopt;
      while (i + 1 < pattern.size() && pattern[i + 1] == ' ') ++i;
      continue;
    }
    if (c != '%' || i + 1 == pattern.size()) {
      if (!s.take(c)) return std::nullopt;
      continue;
    }
    const char field = pattern[++i];
    // None after the switch means the field didn't read; the zeros put in `p` meanwhile are never
    // used, as the function returns before `assemble`.
    std::optional<unsigned> value;
    switch (field) {
      case 'd':
        value = s.number(1, 2), p.day = value.value_or(0);
        break;
      case 'm':
        value = s.number(1, 2), p.month = value.value_or(0);
        break;
      case 'Y':
        value = s.number(4, 4), p.year = value.value_or(0);
        break;
      case 'y':
        value = s.number(2, 2), p.year = 2000 + value.value_or(0);
        break;
      case 'H':
      case 'I':
        value = s.number(1, 2), p.hour = value.value_or(0);
        break;
      case 'M':
        value = s.number(2, 2), p.minute = value.value_or(0);
        break;
      case 'S':
        value = s.number(2, 2), p.second = value.value_or(0);
        break;
      case 'f':
        if (!s.digit()) return std::nullopt;
        value = p.millisecond = s.fraction();
        break;
      case 'p':
        // With %p in the pattern, a cell without AM or PM is refused.
        p.meridiem = s.meridiem();
        value = p.meridiem;
        break;
      case 's': {
        negative = s.take('-');
        LoggerTime seconds = 0;
        std::size_t count = 0;
        while (s.digit() && count < 15) seconds = seconds * 10 + (s.text[s.at++] - '0'), ++count;
        // A sixteenth digit is refused: 15 digits times 1000 stay below 10^18, which fits in 64
        // bits.
        if (count == 0 || s.digit()) return std::nullopt;
        LoggerTime ms = seconds * 1000;
        if (s.take('.')) ms += s.fraction();
        // The sign goes on after the fraction is added, so "-1.5" is -1500 ms.
        epoch = negative ? -ms : ms;
        value = 0;
        break;
      }
      case '%':
        value = s.take('%') ? std::optional<unsigned>(0) : std::nullopt;
        break;
      default:
        return std::nullopt;
    }
    if (!value) return std::nullopt;
  }
  if (!s.done()) return std::nullopt;
  if (epoch) return epoch;
  return assemble(p);
}

// A value that doesn't begin as a slash date tells nothing. The flags are named for day first:
// 03/28/2026 sets `month_above_12_`, which `decided` takes as month first. They are never cleared,
// so the order of the values doesn't matter.
void SlashDateTally::add(std::string_view value) {
  Scan s{trim_ascii_space(value)};
  const auto first = s.number(1, 2);
  if (!first || !s.take('/')) return;
  const auto second = s.number(1, 2);
  if (!second || !s.take('/')) return;
  day_above_12_ |= *first > 12;
  month_above_12_ |= *second > 12;
  // Trailing spaces and points are skipped, so "p.m." ends in its m like "PM".
  const std::size_t last = s.text.find_last_not_of(" .");
  if (last != std::string_view::npos && (s.text[last] | 0x20) == 'm') meridiem_ = true;
}

std::optional<DateOrder> SlashDateTally::decided(std::string_view header) const {
  std::string name(header);
  for (char& c : name) c = static_cast<char>(c | 0x20);
  // The values outrank the header, but only when one position alone went above 12.
  if (day_above_12_ != month_above_12_) {
    return day_above_12_ ? DateOrder::day_first : DateOrder::month_first;
  }
  if (name.find("mm/dd") != std::string::npos) return DateOrder::month_first;
  if (name.find("dd/mm") != std::string::npos) return DateOrder::day_first;
  if (meridiem_) return DateOrder::month_first;
  // Days and months above 12 both: no order reads every date; day first, as ever.
  if (day_above_12_) return DateOrder::day_first;
  // Nothing tells the order; the caller chooses, as `for_column` does with day first.
  return std::nullopt;
}

std::optional<LoggerTime> swap_day_and_month(LoggerTime time) {
  LoggerTime days = time / milliseconds_per_day;
  // Rounds down for times before 1970, where division would land on the day after.
  if (time % milliseconds_per_day < 0) --days;
  const Civil date = civil_from_days(days);
  if (date.day > 12 || date.month > days_in_month(date.year, date.day)) return std::nullopt;
  // Whole days are added, so the time of day stays: 2023-09-05 to 2023-05-09 is -119 days.
  return time + (days_from_civil(date.year, date.day, date.month) - days) * milliseconds_per_day;
}

// Goes through `values` only to settle the order; the cells are read later, one by one, with
// `read` or `read_zoned`.
TimeReader TimeReader::for_column(std::string_view header,
                                  std::span<const std::string_view> values) {
  SlashDateTally tally;
  for (const std::string_view value : values) tally.add(value);
  return with_order(tally.decided(header).value_or(DateOrder::day_first));
}

TimeReader TimeReader::with_order(DateOrder order) {
  TimeReader reader;
  reader.order_ = order;
  return reader;
}

TimeReader TimeReader::with_pattern(std::string pattern) {
  TimeReader reader;
  reader.pattern_ = std::move(pattern);
  return reader;
}

std::optional<LoggerTime> TimeReader::read(std::string_view text) const {
  const auto zoned = read_zoned(text);
  if (!zoned) return std::nullopt;
  return zoned->time;
}

std::optional<ZonedTime> TimeReader::read_zoned(std::string_view text) const {
  std::optional<LoggerTime> time;
  // A pattern is the only form tried when there is one, and its times carry no zone; without it
  // ISO goes first, then the slash date.
  if (pattern_) {
    time = read_patterned_time(text, *pattern_);
  } else if (auto iso = read_iso_zoned(text)) {
    return iso;
  } else {
    time = read_slash_time(text, order_);
  }
  if (!time) return std::nullopt;
  return ZonedTime{*time, std::nullopt};
}

std::optional<LoggerTime> read_time_of_day(std::string_view text) {
  Scan s{trim_ascii_space(text)};
  Parts p;
  if (!clock_of(s, p) || !s.done()) return std::nullopt;
  // There is no date here for `assemble`, so the ranges are checked on the spot: "24:00" is
  // refused, and "19:00:30" gives 68,430,000.
  if (p.hour > 23 || p.minute > 59 || p.second > 59) return std::nullopt;
  return ((static_cast<LoggerTime>(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond;
}

std::string format_logger_time(LoggerTime time) {
  LoggerTime days = time / milliseconds_per_day;
  LoggerTime rest = time % milliseconds_per_day;
  // Before 1970 the remainder is negative and borrows a day: -1 becomes 1969-12-31 23:59:59.999.
  if (rest < 0) rest += milliseconds_per_day, --days;
  const Civil date = civil_from_days(days);
  const auto ms = static_cast<int>(rest % 1000);
  const auto seconds = static_cast<int>(rest / 1000);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02d:%02d:%02d",
                static_cast<long long>(date.year), date.month, date.day, seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  std::string out = text;
  if (ms != 0) {
    // Padded to three digits, so that 50 ms shows as ".050".
    std::snprintf(text, sizeof text, ".%03d", ms);
    out += text;
  }
  return out;
}

std::optional<std::size_t> find_time_column(std::span<const std::string> header) {
  return first_column(header, [](const std::u32string& name) {
    for (const std::u32string_view start :
         {U"time", U"date", U"timestamp", U"data", U"hora", U"horario", U"tempo", U"instante"}) {
      // The start of the name is enough, so "datetime" is found by "date".
      if (name.starts_with(start)) return true;
    }
    return false;
  });
}

std::optional<std::size_t> find_co2_column(std::span<const std::string> header) {
  return first_column(header, [](const std::u32string& name) {
    return name.starts_with(U"co2") || name.starts_with(U"rco2") ||
           name.find(U"carbondioxide") != std::u32string::npos;
  });
}

std::optional<std::size_t> find_named_column(std::span<const std::string> header,
                                             std::string_view name) {
  const std::string_view text = trim_ascii_space(name);
  // Digits alone are always a position, even where a column has that number for a name; one
  // outside the header gives none and isn't tried as a name.
  if (const auto number = read_whole(text);
      number && text.find_first_not_of("0123456789") == std::string_view::npos) {
    if (*number >= 1 && static_cast<std::uint64_t>(*number) <= header.size()) {
      return static_cast<std::size_t>(*number - 1);
    }
    return std::nullopt;
  }
  const std::u32string wanted = normalized(text);
  // A name of punctuation alone normalizes to nothing and would match an empty header cell.
  if (wanted.empty()) return std::nullopt;
  return first_column(header, [&](const std::u32string& column) { return column == wanted; });
}

// Takes the points over and returns them in the series; `clock_jumps` is left empty for the caller
// to fill.
LoggerSeries tidy_readings(std::vector<LoggerPoint> points) {
  LoggerSeries series;
  // Compared by instant, not by the time shown, so an hour repeated when a clock goes back keeps
  // both its passes if their offsets differ.
  const auto earlier = [](const LoggerPoint& a, const LoggerPoint& b) {
    return a.instant() < b.instant();
  };
  if (!std::is_sorted(points.begin(), points.end(), earlier)) {
    // Stable, so that of readings at one instant the file's first comes first and is the one
    // `unique` keeps.
    std::stable_sort(points.begin(), points.end(), earlier);
  }
  const std::size_t read = points.size();
  // `unique` drops only neighbours, so it has to come after the sort.
  points.erase(std::unique(points.begin(), points.end(),
                           [](const LoggerPoint& a, const LoggerPoint& b) {
                             return a.instant() == b.instant();
                           }),
               points.end());
  series.repeated_times = read - points.size();
  series.points = std::move(points);
  const auto& kept = series.points;
  const std::size_t n = kept.size();
  // One reading has no interval: the typical step stays 0 and there are no gaps.
  if (n < 2) return series;
  std::vector<LoggerTime> steps(n - 1);
  for (std::size_t i = 1; i < n; ++i) steps[i - 1] = kept[i].instant() - kept[i - 1].instant();
  // Finds the median without a full sort, the upper of the two middles for an even count. It
  // shuffles `steps`, so the loop below takes the intervals from the points again.
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2),
                   steps.end());
  series.typical_step = steps[steps.size() / 2];
  for (std::size_t i = 1; i < n; ++i) {
    // Exactly twice the step is no gap: with a reading a minute, one missing reading (2 minutes)
    // passes and two (3 minutes) are named.
    if (kept[i].instant() - kept[i - 1].instant() > 2 * series.typical_step) {
      // The interval is measured between instants, but its ends are given on the file's clock.
      series.gaps.push_back({kept[i - 1].time(), kept[i].time()});
    }
  }
  return series;
}

}  // namespace orvasta::import
