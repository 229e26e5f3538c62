// A logger's export read as a time series: the times as each logger writes them, the columns
// found by their names, sorting, repeated times and gaps.
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "import/logger.h"
#include "import/logger_file.h"

using namespace orvasta::import;

namespace {

using MaybeTime = std::optional<LoggerTime>;
using Lines = std::vector<std::uint64_t>;

// 2022-02-15 05:34:28 and the like, worked out apart from the program.
constexpr LoggerTime aranetctl_time = 1644903268000;
// 2023-09-26 07:26:38 as the clock shows it, counted in milliseconds since 1970 as though that
// clock ran on UTC; no zone is applied to it.
constexpr LoggerTime aranet_time = 1695713198000;
// 2026-03-28 12:08:03 counted the same way. Its hour is 12, so the twelve-hour rows can tell noon
// from midnight.
constexpr LoggerTime us_noon_time = 1774699683000;

// `text` as UTF-16 with its byte order mark, little or big endian.
QByteArray utf16(const QByteArray& text, bool big_endian) {
  // Two bytes are written for each UTF-16 unit, so the result has an even length; the row that
  // needs an odd one adds its own byte.
  QByteArray bytes;
  // U+FEFF goes through the same loop as the text, so the mark comes out as FF FE or FE FF to
  // match the byte order asked for.
  for (const QChar unit : QChar(0xFEFF) + QString::fromUtf8(text)) {
    const char high = static_cast<char>(unit.unicode() >> 8);
    const char low = static_cast<char>(unit.unicode() & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

std::vector<std::string> header(std::initializer_list<const char*> names) {
  // The braces hold two pointers to const char*, which do not convert to std::string, so the
  // vector takes its range constructor and builds one string from each name.
  return {names.begin(), names.end()};
}

constexpr LoggerTime minute = 60000;

// A logger's record across a change of the clock at `change` (UTC): a reading every `step`
// from two hours before it, the clock `before` minutes off UTC until the change and `after`
// from it, each time with its zone or without, oldest or newest first.
struct ClockFile {
  // The first reading at or after this instant takes the `after` offset; those before it take
  // `before`.
  LoggerTime change = 0;
  std::int32_t before = 0;
  std::int32_t after = 0;
  bool zones = true;
  bool newest_first = false;
  LoggerTime step = minute;
  // At one-minute steps, 120 readings fall before the change and 120 from it on, so reading 120,
  // counted from zero, stands exactly at the change. A longer step needs fewer readings to keep
  // that balance: 48 at five minutes give 24 and 24.
  int readings = 240;
};

std::string zone_text(std::int32_t offset) {
  char text[16];
  // The sign is written by itself and the hours and minutes come from the absolute value: -240
  // gives "-04:00". Printing offset / 60 with its own sign would lose the minus for offsets less
  // than an hour west.
  std::snprintf(text, sizeof text, "%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                std::abs(offset) % 60);
  return text;
}

// Builds the file from true instants and only then turns each into local text, so the repeated or
// skipped hour comes out of the arithmetic. Reading k has CO₂ 400 + k, which lets a test check the
// order without looking at the times.
QByteArray clock_file(const ClockFile& f) {
  std::vector<std::string> lines;
  for (int k = 0; k < f.readings; ++k) {
    const LoggerTime utc = f.change - 2 * 60 * minute + k * f.step;
    // With fall_back and offsets -240 and -300, reading 119 is 05:59 UTC and written 01:59, while
    // reading 120 is 06:00 UTC and written 01:00.
    const std::int32_t offset = utc < f.change ? f.before : f.after;
    std::string line = format_logger_time(utc + offset * minute);
    // Index 10 is the space between date and time in "2025-11-02 01:59:00"; replacing it makes the
    // ISO form with T.
    line[10] = 'T';
    if (f.zones) line += zone_text(offset);
    line += "," + std::to_string(400 + k) + "\n";
    lines.push_back(line);
  }
  if (f.newest_first) std::reverse(lines.begin(), lines.end());
  std::string text = "time,co2\n";
  for (const std::string& line : lines) text += line;
  return QByteArray::fromStdString(text);
}

// Readings every five minutes over ten hours from `first` (ISO), their dates written with
// slashes in `order`, oldest first or newest first, or with the first two swapped.
QByteArray slash_file(const char* header, const char* first, DateOrder order,
                      bool newest_first = false, bool swapped = false) {
  std::vector<std::string> lines;
  // The optional is dereferenced unchecked, so `first` must be a time that read_iso_time accepts;
  // the seconds may be left out.
  const LoggerTime start = *read_iso_time(first);
  // Both ends are included: 121 readings, 120 steps of five minutes, 600 minutes in all. A start
  // at 20:00 therefore crosses midnight, and one at 08:00 stays within its day.
  for (int k = 0; k <= 120; ++k) {
    const std::string iso = format_logger_time(start + k * 5 * minute);
    // Day and month are cut by position from "YYYY-MM-DD HH:MM:SS" with their leading zeros;
    // position 11 below starts the time of day.
    const std::string day = iso.substr(8, 2), month = iso.substr(5, 2);
    lines.push_back((order == DateOrder::day_first ? day + "/" + month : month + "/" + day) + "/" +
                    iso.substr(0, 4) + " " + iso.substr(11) + "," + std::to_string(400 + k) + "\n");
  }
  if (newest_first) std::reverse(lines.begin(), lines.end());
  if (swapped) std::swap(lines[3], lines[90]);
  std::string text = std::string(header) + ",co2\n";
  for (const std::string& line : lines) text += line;
  return QByteArray::fromStdString(text);
}

// 2025-11-02 06:00 UTC, when New York sets its clock back from 02:00 to 01:00; 2025-03-09
// 07:00 UTC, when it sets it ahead from 02:00 to 03:00.
const LoggerTime fall_back = *read_iso_time("2025-11-02 06:00:00");
// Worked out when the program starts, like the one above, and dereferenced unchecked, so both
// texts must stay readable ISO times.
const LoggerTime spring_forward = *read_iso_time("2025-03-09 07:00:00");

}  // namespace

// QTest stores a row's cells as Qt meta types, so an alias used as a column has to be declared.
// The macro specializes a Qt template and must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(MaybeTime)
Q_DECLARE_METATYPE(Lines)

class TestImportLogger : public QObject {
  Q_OBJECT

 private slots:
  // ASCII alone for the first 64 KiB, then a note in Windows-1252: read as such from there, and
  // the reading says so, as when the window decides it.
  void windows_1252_after_the_window() {
    std::string bytes = "time,co2,nota\n";
    LoggerTime at = *read_iso_time("2025-03-18 07:00:00");
    // Each row has 28 bytes and the header 14, so the loop stops after 2500 rows at 70014 bytes,
    // beyond the 65536 of the window. The CO₂ runs from 1500 down to 1101, which keeps the rows
    // the same length.
    for (int i = 0; bytes.size() < 70'000; ++i, at += milliseconds_per_minute) {
      bytes += format_logger_time(at) + "," + std::to_string(1500 - i % 400) + ",ok\n";
    }
    // The byte 0xED is í in Windows-1252, and followed by "d" it is not valid UTF-8. The literal
    // is split because "d" and "a" are hexadecimal digits and would otherwise be taken into the \x
    // escape.
    bytes += format_logger_time(at) +
             ",900,sa\xed"
             "da\n";
    const LoggerReading read = read_logger_file(std::string_view(bytes));
    QVERIFY(!read.error);
    QCOMPARE(read.encoding, TextEncoding::windows_1252);
    QCOMPARE(read.file.series.points.back().co2, 900.0);
    // The first 60000 bytes are plain ASCII and end inside a row, after the ten characters of its
    // date. That leaves a row without a full time, so only the encoding is compared here.
    const LoggerReading ascii = read_logger_file(std::string_view(bytes).substr(0, 60'000));
    QCOMPARE(ascii.encoding, TextEncoding::utf8);
  }

  // QTest runs times_data first and then times once for each row. A type given to addColumn must
  // be the one QFETCH names in the test, here and in the other pairs.
  void times_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("form");  // 0 ISO, 1 day first, 2 month first, 3 either slash order
    QTest::addColumn<MaybeTime>("time");
    // An empty optional stands for text that must be refused, so accepted and refused rows share
    // one comparison.
    const MaybeTime none;
    QTest::newRow("aranetctl") << "2022-02-15 05:34:28" << 0 << MaybeTime(aranetctl_time);
    QTest::newRow("ISO with T and Z") << "2022-02-15T05:34:28Z" << 0 << MaybeTime(aranetctl_time);
    // The digits are kept as written and the offset does not move them: -03:00 here and +0100
    // below give the same value as Z. The offset itself is read by read_iso_zoned.
    QTest::newRow("zone set aside")
        << "2022-02-15T05:34:28-03:00" << 0 << MaybeTime(aranetctl_time);
    QTest::newRow("zone without colon")
        << "2022-02-15T05:34:28+0100" << 0 << MaybeTime(aranetctl_time);
    QTest::newRow("fraction") << "2022-02-15T05:34:28.25Z" << 0 << MaybeTime(aranetctl_time + 250);
    // Missing seconds count as zero, so the 28 seconds, 28000 ms, come off the expected value.
    QTest::newRow("no seconds") << "2022-02-15 05:34" << 0 << MaybeTime(aranetctl_time - 28000);
    QTest::newRow("slashes, year first") << "2022/02/15 05:34:28" << 0 << MaybeTime(aranetctl_time);
    // 2024 has a 29 February and 2023 has not; the next row must be refused instead of rolling
    // over to 1 March.
    QTest::newRow("leap day") << "2024-02-29 23:59:59" << 0 << MaybeTime(1709251199000);
    QTest::newRow("29 February 2023") << "2023-02-29 00:00:00" << 0 << none;
    QTest::newRow("month 13") << "2023-13-01 00:00:00" << 0 << none;
    QTest::newRow("hour 24") << "2023-01-01 24:00:00" << 0 << none;
    QTest::newRow("trailing text") << "2022-02-15 05:34:28 x" << 0 << none;
    QTest::newRow("date alone") << "2022-02-15" << 0 << none;
    QTest::newRow("Aranet") << "26/09/2023 7:26:38" << 1 << MaybeTime(aranet_time);
    QTest::newRow("Aranet, padded") << " 26/09/2023 07:26:38 " << 1 << MaybeTime(aranet_time);
    QTest::newRow("Aranet US, noon") << "03/28/2026 12:08:03 PM" << 2 << MaybeTime(us_noon_time);
    // In twelve-hour time 12 AM is hour 0, so 12:30:00 AM is 00:30, while 12:08:03 PM above stays
    // at hour 12. Adding twelve hours for PM without treating 12 apart would break both cases.
    QTest::newRow("12 AM is midnight") << "03/28/2026 12:30:00 AM" << 2 << MaybeTime(1774657800000);
    QTest::newRow("lower-case a.m.") << "03/28/2026 12:30:00 a.m." << 2 << MaybeTime(1774657800000);
    // The year 26 is read as 2026, giving the same time as the four-digit row; a year of three
    // digits is refused.
    QTest::newRow("HOBO, two-digit year") << "03/28/26 12:08:03 PM" << 2 << MaybeTime(us_noon_time);
    QTest::newRow("three-digit year") << "03/28/202 12:08:03" << 2 << none;
    // With AM or PM the hour cannot be 13, although 13 is a good hour without the mark.
    QTest::newRow("13 PM") << "03/28/2026 13:08:03 PM" << 2 << none;
    // The text would read month first, but under day first its month would be 28. read_slash_time
    // keeps to the order it is given and does not try the other.
    QTest::newRow("day first, month 28") << "03/28/2026 12:08:03" << 1 << none;
  }

  void times() {
    QFETCH(QString, text);
    QFETCH(int, form);
    QFETCH(MaybeTime, time);
    const std::string t = text.toStdString();
    if (form == 0) {
      QCOMPARE(read_iso_time(t), time);
      // The column reader takes ISO whatever its slash order.
      QCOMPARE(TimeReader::for_column("date", {}).read(t), time);
    } else {
      // Any form that is neither 0 nor 1 is read month first.
      QCOMPARE(read_slash_time(t, form == 1 ? DateOrder::day_first : DateOrder::month_first), time);
    }
  }

  // The order of a file's slash dates, decided once for the column.
  void slash_order_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("month_first");
    QTest::newRow("Aranet's header")
        << "Time(dd/mm/yyyy)" << QStringList{"01/02/2023 7:00:00"} << false;
    QTest::newRow("Aranet US header")
        << "Time(MM/DD/YYYY h:mm:ss A)" << QStringList{"01/02/2026 7:00:00 AM"} << true;
    // With no day above 12 and no pattern in the header, the AM/PM mark is enough to choose month
    // first. The next row has no such mark and falls back to day first.
    QTest::newRow("AM/PM alone") << "Time" << QStringList{"01/02/2026 7:00:00 PM"} << true;
    QTest::newRow("no hint") << "Time" << QStringList{"01/02/2026 7:00:00"} << false;
    // The 28 can only be a day, so the values win over the header's MM/DD/YYYY, and 01/02/2026 in
    // the same column then means 1 February.
    QTest::newRow("a day above 12 overrides the header")
        << "Time(MM/DD/YYYY)" << QStringList{"01/02/2026 7:00", "28/02/2026 7:00"} << false;
    // Here 28 is in the second field, so the whole column is month first and its first value means
    // 2 January.
    QTest::newRow("a month field above 12")
        << "Time" << QStringList{"01/02/2026 7:00", "02/28/2026 7:00"} << true;
  }

  void slash_order() {
    QFETCH(QString, header);
    QFETCH(QStringList, values);
    QFETCH(bool, month_first);
    std::vector<std::string> texts;
    for (const QString& v : values) texts.push_back(v.toStdString());
    // The views are taken once `texts` has its final size. Taken inside the loop, they could be
    // left dangling when the vector grew and moved its strings.
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    const TimeReader reader = TimeReader::for_column(header.toStdString(), views);
    QCOMPARE(reader.order() == DateOrder::month_first, month_first);
    // Each value must read under the order chosen for the column: 28/02/2026 would fail if that
    // order were month first.
    for (const std::string& text : texts) QVERIFY(reader.read(text));
  }

  void patterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<MaybeTime>("time");
    // %H accepts the single digit in "7:26:38"; no leading zero is needed.
    QTest::newRow("dotted") << "%d.%m.%Y %H:%M:%S"
                            << "26.09.2023 7:26:38" << MaybeTime(aranet_time);
    // One space in the pattern takes the four spaces in the text.
    QTest::newRow("runs of spaces") << "%d.%m.%Y %H:%M:%S"
                                    << "26.09.2023    7:26:38" << MaybeTime(aranet_time);
    // The fields may come in any order, here the time before the date. The "pm" leaves hour 12 at
    // noon, and %y turns 26 into 2026.
    QTest::newRow("twelve-hour, two-digit year")
        << "%I:%M:%S %p %m-%d-%y"
        << "12:08:03 pm 03-28-26" << MaybeTime(us_noon_time);
    QTest::newRow("epoch seconds") << "%s"
                                   << "1695713198" << MaybeTime(aranet_time);
    // The epoch is in seconds and may carry a fraction, so .5 adds 500 ms.
    QTest::newRow("epoch with fraction") << "%s"
                                         << "1695713198.5" << MaybeTime(aranet_time + 500);
    // Fields with no separator between them are split by their widths: 20230926 gives 2023, 09 and
    // 26. The digits of %f are a decimal fraction, so "1" is a tenth of a second, 100 ms, and not
    // 1 ms.
    QTest::newRow("fraction field") << "%Y%m%d %H%M%S.%f"
                                    << "20230926 072638.1" << MaybeTime(aranet_time + 100);
    // %% matches one percent sign. Without date fields the time counts from the start of 1970, so
    // 00:01 is 60000 ms.
    QTest::newRow("literal percent") << "%H:%M %%"
                                     << "00:01 %" << MaybeTime(60000);
    QTest::newRow("mismatch") << "%d.%m.%Y %H:%M:%S"
                              << "26/09/2023 7:26:38" << MaybeTime();
    // The pattern has to use up the whole text: "07:26:38" is refused under %H:%M because ":38"
    // remains.
    QTest::newRow("text left over") << "%H:%M"
                                    << "07:26:38" << MaybeTime();
  }

  void patterns() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(MaybeTime, time);
    // An empty result means the pattern is well formed. That holds for the refused rows too, where
    // it is the text that fails to match.
    QVERIFY(!check_time_pattern(pattern.toStdString()));
    QCOMPARE(TimeReader::with_pattern(pattern.toStdString()).read(text.toStdString()), time);
  }

  void bad_patterns() {
    // value_or turns a missing message into an empty string, so a bad pattern that passed the
    // check would show up as a failed comparison instead of a read of an empty optional.
    QCOMPARE(QString::fromStdString(check_time_pattern("%d/%m/%Y %q").value_or("")),
             QString("Campo desconhecido no formato de data: %q (use %d %m %Y %y %H %I %M %S "
                     "%p %f %s)."));
    QCOMPARE(QString::fromStdString(check_time_pattern("%H:%").value_or("")),
             QString("O formato de data termina em %."));
    // Without a percent sign "dd/mm" is literal text, so the pattern would match but give no time.
    QCOMPARE(QString::fromStdString(check_time_pattern("dd/mm").value_or("")),
             QString::fromUtf8("O formato de data não tem campo de data nem de hora."));
  }

  void times_of_day() {
    // The result is in milliseconds since midnight: 19:00 is 19 × 3600000 = 68400000.
    QCOMPARE(read_time_of_day("19:00"), MaybeTime(19 * 3600000));
    QCOMPARE(read_time_of_day(" 7:05:30 "), MaybeTime((7 * 3600 + 5 * 60 + 30) * 1000));
    // Hours run from 0 to 23, so midnight at the end of a day is not accepted as 24:00.
    QCOMPARE(read_time_of_day("24:00"), MaybeTime());
    QCOMPARE(read_time_of_day("7h"), MaybeTime());
  }

  void times_shown() {
    QCOMPARE(QString::fromStdString(format_logger_time(aranet_time)),
             QString("2023-09-26 07:26:38"));
    // Milliseconds are written with three digits when there are some, and left out when the time
    // falls on a whole second, as in the row above.
    QCOMPARE(QString::fromStdString(format_logger_time(aranetctl_time + 250)),
             QString("2022-02-15 05:34:28.250"));
    // One second before 1970. Days have to be rounded down, not towards zero, or a negative time
    // would land on the wrong date.
    QCOMPARE(QString::fromStdString(format_logger_time(-1000)), QString("1969-12-31 23:59:59"));
    // What format_logger_time writes, read_iso_time must read back to the same millisecond;
    // clock_file and slash_file both rely on this text form.
    for (const LoggerTime t : {aranet_time, aranetctl_time, us_noon_time, LoggerTime{0}}) {
      QCOMPARE(read_iso_time(format_logger_time(t)), MaybeTime(t));
    }
  }

  // Each logger's header: the time column and the CO₂ column found by their names.
  void columns_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("co2");
    // Names carry units in brackets, so the finders cannot compare whole cells with a plain "time"
    // or "co2".
    QTest::newRow("Aranet") << QStringList{"Time(dd/mm/yyyy)", "Carbon dioxide(ppm)",
                                           QString::fromUtf8("Temperature(°C)"),
                                           "Relative humidity(%)", "Atmospheric pressure(hPa)"}
                            << 0 << 1;
    QTest::newRow("aranetctl") << QStringList{"date", "co2", "temperature", "humidity", "pressure"}
                               << 0 << 1;
    QTest::newRow("Inkbird") << QStringList{"Time", "Co2", "Unit"} << 0 << 1;
    // Spaces after the commas stay in the names and must not hide the column.
    QTest::newRow("SCD41, spaced")
        << QStringList{"time", " co2", " temperature", " humidity"} << 0 << 1;
    // "pm02" comes first and also ends in 02, yet the CO₂ column is "rco2" at index 2.
    QTest::newRow("AirGradient") << QStringList{"timestamp", "pm02", "rco2", "atmp"} << 0 << 2;
    QTest::newRow("AirGradient export")
        << QStringList{"Location ID", "Date", "co2_ppm", "temperature_c"} << 1 << 2;
    // The accent in "Horário" and the subscript ₂ are several bytes each in UTF-8, so matching has
    // to know these spellings as well as the ASCII ones.
    QTest::newRow("Portuguese") << QStringList{QString::fromUtf8("Horário"),
                                               QString::fromUtf8("CO₂ (ppm)")}
                                << 0 << 1;
    QTest::newRow("none") << QStringList{"a", "b"} << -1 << -1;
  }

  void columns() {
    QFETCH(QStringList, names);
    QFETCH(int, time);
    QFETCH(int, co2);
    std::vector<std::string> h;
    for (const QString& n : names) h.push_back(n.toStdString());
    // -1 stands for a column not found, as in the last row, so both finders can be compared as
    // plain numbers.
    const auto index = [](std::optional<std::size_t> i) { return i ? static_cast<int>(*i) : -1; };
    QCOMPARE(index(find_time_column(h)), time);
    QCOMPARE(index(find_co2_column(h)), co2);
  }

  void named_columns() {
    const auto h = header({"Time", "CO2 (ppm)", "Temperatura"});
    // Case, spaces and brackets are ignored on both sides, so "co2ppm" finds "CO2 (ppm)".
    QCOMPARE(find_named_column(h, "co2ppm"), std::optional<std::size_t>(1));
    QCOMPARE(find_named_column(h, " CO2 (PPM) "), std::optional<std::size_t>(1));
    QCOMPARE(find_named_column(h, "temperatura"), std::optional<std::size_t>(2));
    // A number that matches no name is a position counted from 1: "3" gives index 2. Zero, and 4
    // in a header of three, find nothing.
    QCOMPARE(find_named_column(h, "3"), std::optional<std::size_t>(2));
    QCOMPARE(find_named_column(h, "4"), std::optional<std::size_t>());
    QCOMPARE(find_named_column(h, "0"), std::optional<std::size_t>());
    // The whole name has to match once simplified; the beginning of one is not enough.
    QCOMPARE(find_named_column(h, "co"), std::optional<std::size_t>());
  }

  // A point's time and its clock's offset share one word: each comes back whole, at the ends
  // of the years a point holds and before 1970, and setting one keeps the other.
  void points_hold_time_and_offset_data() {
    QTest::addColumn<LoggerTime>("time");
    QTest::addColumn<int>("offset");
    // The braces give a LoggerTime, which the column's type requires; a bare 0 would be an int.
    QTest::newRow("1970") << LoggerTime{0} << 0;
    QTest::newRow("before 1970, west") << LoggerTime{-1} << -300;
    QTest::newRow("a fraction, east") << aranetctl_time + 123 << 330;
    // The two ends are paired with 14 hours east and 12 hours west, so a large time meets a large
    // offset of either sign in the shared word.
    QTest::newRow("the latest") << latest_point_time << 840;
    QTest::newRow("the earliest") << earliest_point_time << -720;
  }

  void points_hold_time_and_offset() {
    QFETCH(LoggerTime, time);
    QFETCH(int, offset);
    LoggerPoint point(time, 812.5, offset);
    QCOMPARE(point.time(), time);
    QCOMPARE(point.offset_minutes(), offset);
    // East of UTC the clock is ahead, so the offset is subtracted: time -1 at -300 minutes is the
    // instant -1 + 18000000 = 17999999.
    QCOMPARE(point.instant(), time - offset * minute);
    QCOMPARE(point.co2, 812.5);
    // The offset's sign is turned round, so a sign bit leaking into the time would show in the
    // next comparison.
    point.set_offset_minutes(-offset);
    QCOMPARE(point.time(), time);
    // The time changes sign as well, and halving it keeps it well inside the range a point can
    // hold.
    point.set_time(-time / 2);
    QCOMPARE(point.time(), -time / 2);
    QCOMPARE(point.offset_minutes(), -offset);
    // One millisecond beyond either end point_time gives an empty result, so a time that does not
    // fit is refused and not cut short.
    QVERIFY(!point_time(latest_point_time + 1));
    QVERIFY(!point_time(earliest_point_time - 1));
  }

  // Out of order, a repeated time (the first reading kept), and two gaps.
  void tidy() {
    // Has the same value as the constant above and hides it inside this test.
    const LoggerTime minute = 60000;
    std::vector<LoggerPoint> points;
    std::uint64_t line = 2;
    for (const int m : {5, 0, 1, 2, 2, 3, 4, 9, 10, 11, 30, 31}) {
      points.push_back({m * minute, 400.0 + static_cast<double>(line)});
      ++line;
    }
    const LoggerSeries series = tidy_readings(points);
    // Twelve readings go in and the second minute 2 is dropped, which leaves eleven.
    QCOMPARE(series.points.size(), std::size_t(11));
    QCOMPARE(series.repeated_times, std::size_t(1));
    for (std::size_t i = 1; i < series.points.size(); ++i) {
      // Strictly less, so this checks the sorting and the absence of repeated times together.
      QVERIFY(series.points[i - 1].time() < series.points[i].time());
    }
    QCOMPARE(series.points[2].co2, 405.0);  // minute 2, as first read (line 5)
    QCOMPARE(series.points[0].co2, 403.0);  // minute 0, line 3
    // Sorted, the minutes are 0 to 5, 9 to 11, 30 and 31. Eight of the ten steps are one minute
    // long, and the other two, of 4 and 19 minutes, are the gaps checked below.
    QCOMPARE(series.typical_step, minute);
    QCOMPARE(series.gaps.size(), std::size_t(2));
    // A gap runs from the last reading before it to the first one after it, not from the first
    // missing minute.
    QCOMPARE(series.gaps[0].from, 5 * minute);
    QCOMPARE(series.gaps[0].to, 9 * minute);
    QCOMPARE(series.gaps[1].from, 11 * minute);
    QCOMPARE(series.gaps[1].to, 30 * minute);
    QVERIFY(tidy_readings({}).points.empty());
  }
  // Readings placed by their instants across a change of the clock: by the file's zones, or,
  // without zones, by the step an hour short (the clock set back); a step an hour long (set
  // ahead) is named and left a gap. Every reading is kept, one step apart in time.
  void clock_changes_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<int>("gaps");
    QTest::addColumn<Lines>("jumps");  // the readings the clock jumps ahead to, by index
    // The clock shows 01:59 and then 01:00, so the minutes from 01:00 to 01:59 are written twice.
    // With zones the offsets tell the two hours apart.
    const ClockFile back{.change = fall_back, .before = -240, .after = -300};
    // The clock shows 01:59 and then 03:00, a step of 61 minutes on its face for one minute of
    // real time.
    const ClockFile ahead{.change = spring_forward, .before = -300, .after = -240};
    QTest::newRow("set back, zones") << clock_file(back) << "" << 0 << Lines{};
    QTest::newRow("set ahead, zones") << clock_file(ahead) << "" << 0 << Lines{};
    // One copy is changed step by step, and each row keeps the settings of the row before it, so
    // moving a row changes its file. Assigning `ahead` further down sets zones, order, step and
    // count afresh.
    ClockFile plain = back;
    plain.zones = false;
    const QString back_note = QString::fromUtf8(
        "Aviso: o relógio volta uma hora na linha 122 (fim do horário de verão?); as leituras "
        "seguem em ordem.\n");
    QTest::newRow("set back, no zones") << clock_file(plain) << back_note << 0 << Lines{};
    plain.newest_first = true;
    QTest::newRow("set back, no zones, newest first")
        << clock_file(plain) << back_note << 0 << Lines{};
    plain.step = 5 * minute;
    plain.readings = 48;
    QTest::newRow("set back, five-minute steps")
        << clock_file(plain)
        << QString::fromUtf8(
               "Aviso: o relógio volta uma hora na linha 26 (fim do horário de verão?); as "
               "leituras seguem em ordem.\n")
        << 0 << Lines{};
    plain = ahead;
    plain.zones = false;
    QTest::newRow("set ahead, no zones")
        << clock_file(plain)
        << QString::fromUtf8(
               "Aviso: o relógio adianta uma hora na linha 122 (início do horário de verão?).\n")
        << 1 << Lines{120};
    plain.newest_first = true;
    QTest::newRow("set ahead, no zones, newest first")
        << clock_file(plain)
        << QString::fromUtf8(
               "Aviso: o relógio adianta uma hora na linha 122 (início do horário de verão?).\n")
        << 1 << Lines{120};
  }

  void clock_changes() {
    QFETCH(QByteArray, file);
    QFETCH(QString, notes);
    QFETCH(int, gaps);
    QFETCH(Lines, jumps);
    const LoggerReading read = read_logger_file(std::string_view(file.constData(), file.size()));
    QVERIFY(!read.error);
    const LoggerSeries& series = read.file.series;
    QString shown;
    for (const ImportNote& note : read.file.notes) {
      // Each note gets its own line break, so the text compared also shows how many notes there
      // are and in what order.
      shown += QString::fromStdString(note_text(note)) + '\n';
    }
    QCOMPARE(shown, notes);
    // The hour written twice must not be taken for repeated times; otherwise up to 60 readings
    // would be dropped.
    QCOMPARE(series.repeated_times, std::size_t(0));
    // Every line ends in a line break, the header's too, so one less than their count is the
    // number of readings.
    QCOMPARE(series.points.size(), std::size_t(file.count('\n') - 1));
    QCOMPARE(static_cast<int>(series.gaps.size()), gaps);
    QCOMPARE(Lines(series.clock_jumps.begin(), series.clock_jumps.end()), jumps);
    std::size_t long_steps = 0;
    for (std::size_t i = 1; i < series.points.size(); ++i) {
      // Steps are measured between instants, with the offsets the reader has given the points,
      // since the times on the clock go backwards when it is set back.
      const LoggerTime step = series.points[i].instant() - series.points[i - 1].instant();
      QVERIFY(step == series.typical_step || step == series.typical_step + 60 * minute);
      long_steps += step != series.typical_step;
      // The readings by time are the readings by count (the CO₂ counts them).
      QCOMPARE(series.points[i].co2, series.points[i - 1].co2 + 1);
    }
    // Each gap is exactly one step that is an hour too long, so the two counts must agree.
    QCOMPARE(long_steps, std::size_t(gaps));
  }

  // The lines a note names where the lines stop following the readings: a blank line, a row
  // without a reading, a 1.802 left out as impossible (the column has a decimal point) before
  // the clock is set back.
  void lines_past_missing_readings_data() {
    QTest::addColumn<QStringList>("inserted");  // after line 50, whose time %t stands for
    QTest::addColumn<int>("note_line");
    QTest::addColumn<int>("first_impossible");
    QTest::newRow("none") << QStringList{} << 122 << 0;
    QTest::newRow("a blank line") << QStringList{""} << 123 << 0;
    QTest::newRow("a row without a reading") << QStringList{"%t,"} << 123 << 0;
    QTest::newRow("a reading left out") << QStringList{"%t,1.802"} << 123 << 51;
    QTest::newRow("all three") << QStringList{"", "%t,1.802", "%t,", ""} << 126 << 52;
  }

  void lines_past_missing_readings() {
    QFETCH(QStringList, inserted);
    QFETCH(int, note_line);
    QFETCH(int, first_impossible);
    const ClockFile back{.change = fall_back, .before = -240, .after = -300, .zones = false};
    // Index i holds file line i + 1. The last line break leaves an empty element at the end, and
    // join puts the break back from it.
    QList<QByteArray> lines = clock_file(back).split('\n');
    const QByteArray time = lines[49].left(lines[49].indexOf(','));
    lines[59] = lines[59] + ".5";  // a decimal point: 1.802 reads as 1.802 ppm
    // Going backwards and inserting at the same index each time leaves the rows in the order the
    // list gives them.
    for (qsizetype k = inserted.size() - 1; k >= 0; --k) {
      lines.insert(50, inserted[k].toUtf8().replace("%t", time));
    }
    const QByteArray file = lines.join('\n');
    const LoggerReading read = read_logger_file(std::string_view(file.constData(), file.size()));
    // The condition in the message keeps it from reading an error that is not there.
    QVERIFY2(!read.error, read.error ? error_text(*read.error).c_str() : "");
    QCOMPARE(read.file.notes.size(), std::size_t(1));
    QCOMPARE(static_cast<int>(read.file.notes[0].line), note_line);
    QCOMPARE(static_cast<int>(read.file.first_impossible), first_impossible);
    // None of the inserted rows becomes a point, so the 240 readings of the file are all that
    // remain.
    QCOMPARE(read.file.series.points.size(), std::size_t(240));
  }

  // Slash dates that no day or month above 12, header or AM/PM orders are read in the order
  // whose steps follow the file's; on a tie day first, with a note; in order under neither, an
  // error.
  void ambiguous_dates_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("first");  // the earliest reading, or the error
    QTest::addColumn<QString>("note");
    const QString ambiguous = QString::fromUtf8(
        "Aviso: datas ambíguas; lidas como dia/mês (use --formato-data para mês/dia).");
    const auto m = DateOrder::month_first;
    const auto d = DateOrder::day_first;
    // The file goes from 03/05/2025 to 03/06/2025 at midnight. Month first that is the next day;
    // day first it would leap from 3 May to 3 June, which does not fit steps of five minutes.
    QTest::newRow("month first over a night")
        << slash_file("time", "2025-03-05 20:00", m) << "2025-03-05 20:00:00"
        << "";
    QTest::newRow("month first, newest first")
        << slash_file("time", "2025-03-05 20:00", m, true) << "2025-03-05 20:00:00"
        << "";
    // The mirror case: 03/05/2025 is followed by 04/05/2025, one day later when read day first and
    // a month later when read month first.
    QTest::newRow("day first over a night")
        << slash_file("time", "2025-05-03 20:00", d) << "2025-05-03 20:00:00"
        << "";
    // From 08:00 to 18:00 the date does not change, so the steps fit both orders and the header
    // has to settle it, without a note.
    QTest::newRow("the header decides")
        << slash_file("Time(dd/mm/yyyy)", "2025-05-03 08:00", d) << "2025-05-03 08:00:00"
        << "";
    // Written as 5 March, month first. Nothing in the file shows it, so it is read as 3 May and
    // the note says so.
    QTest::newRow("one day: either")
        << slash_file("time", "2025-03-05 08:00", m) << "2025-05-03 08:00:00" << ambiguous;
    // 03/03 is the same date in both orders, so there is nothing to warn about.
    QTest::newRow("one day and month: no doubt")
        << slash_file("time", "2025-03-03 08:00", m) << "2025-03-03 08:00:00"
        << "";
    // Two rows are exchanged, so time runs backwards under either order, and the error tells which
    // order it was read in.
    QTest::newRow("in order under neither")
        << slash_file("time", "2025-03-05 20:00", m, false, true)
        << QString::fromUtf8("Erro: Horário fora de ordem na linha 6 (lido como dia/mês).") << "";
  }

  void ambiguous_dates() {
    QFETCH(QByteArray, file);
    QFETCH(QString, first);
    QFETCH(QString, note);
    const LoggerReading read = read_logger_file(std::string_view(file.constData(), file.size()));
    QString notes;
    for (const ImportNote& n : read.file.notes) notes += QString::fromStdString(note_text(n));
    QCOMPARE(notes, note);
    // In an error row `first` holds the message, and there is no series to look into afterwards.
    if (read.error) {
      QCOMPARE(QString::fromStdString(error_text(*read.error)), first);
      return;
    }
    const LoggerSeries& series = read.file.series;
    QCOMPARE(QString::fromStdString(format_logger_time(series.points.front().time())), first);
    QCOMPARE(series.points.size(), std::size_t(121));
    QVERIFY(series.gaps.empty());
    // Ten hours from end to end: a midnight read in the wrong order would stretch this by about a
    // month.
    QCOMPARE(series.points.back().time() - series.points.front().time(), 600 * minute);
  }

  // The clock a header names: its times are that far off UTC, and are shown as written.
  void header_zones() {
    QCOMPARE(header_offset_minutes("Date Time, GMT-03:00"), std::optional<std::int32_t>(-180));
    // The offset may come without a colon: +0530 is 5 × 60 + 30 = 330 minutes.
    QCOMPARE(header_offset_minutes("hora (UTC+0530)"), std::optional<std::int32_t>(330));
    QCOMPARE(header_offset_minutes("Time(dd/mm/yyyy)"), std::optional<std::int32_t>());
    // The time column's name has a comma in it, so it must be quoted. The 18 in the date can only
    // be a day, which settles the order.
    const std::string file = "\"Date Time, GMT-03:00\",CO2\n18/03/2025 07:00:00,409\n";
    const LoggerReading read = read_logger_file(file);
    QVERIFY(!read.error);
    QCOMPARE(read.file.series.points.size(), std::size_t(1));
    QCOMPARE(format_logger_time(read.file.series.points[0].time()),
             std::string("2025-03-18 07:00:00"));
    // 07:00 on a clock three hours behind UTC is the instant 10:00 UTC; the time shown above stays
    // 07:00.
    QCOMPARE(read.file.series.points[0].instant(), *read_iso_time("2025-03-18 10:00:00"));
    const auto zoned = read_iso_zoned("2025-11-02T01:30:00-05:00");
    QVERIFY(zoned);
    QCOMPARE(format_logger_time(zoned->time), std::string("2025-11-02 01:30:00"));
    QCOMPARE(zoned->offset_minutes, std::optional<std::int32_t>(-300));
    // No zone leaves the offset empty, while Z gives 0. The two must stay apart, since a clock
    // without a zone is not known to run on UTC.
    QCOMPARE(read_iso_zoned("2025-11-02 01:30:00")->offset_minutes, std::optional<std::int32_t>());
    QCOMPARE(read_iso_zoned("2025-11-02 01:30:00Z")->offset_minutes,
             std::optional<std::int32_t>(0));
  }

  // The file read whole from its bytes: its series, or the error with what it found and where,
  // in the words every front end shows.
  void files_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("time_column");  // empty: found by its name
    QTest::addColumn<QString>("error");        // empty: read
    QTest::addColumn<int>("points");
    const QByteArray good = "Time,CO2\n2025-03-18 07:00,409\n2025-03-18 07:02,442\n";
    QTest::newRow("read") << good << ""
                          << "" << 2;
    QTest::newRow("empty") << QByteArray() << ""
                           << "Erro: A entrada está vazia; falta o cabeçalho." << 0;
    QTest::newRow("header quotes") << QByteArray("Ti\"me,co2\n") << ""
                                   << "Erro: O cabeçalho tem aspas malformadas." << 0;
    QTest::newRow("no time column") << QByteArray("when,co2\n") << ""
                                    << "Erro: Nenhuma coluna de horário no cabeçalho." << 0;
    QTest::newRow("no CO2 column") << QByteArray("time,ppm\n") << ""
                                   << "Erro: Nenhuma coluna de CO₂ no cabeçalho." << 0;
    // The name asked for contains a control byte, and the message must show it as the four
    // characters \x01 instead of sending it raw to the terminal.
    QTest::newRow("named column missing")
        << good << "hora\x01"
        << "Erro: Coluna não encontrada no cabeçalho: \"hora\\x01\"." << 0;
    QTest::newRow("named by number") << good << "1"
                                     << "" << 2;
    // A quote in the middle of an unquoted field is refused, not kept as part of the value.
    QTest::newRow("record quotes") << QByteArray("time,co2\n2025-03-18 07:00,4\"09\n") << ""
                                   << "Erro: A linha 2 tem aspas malformadas." << 0;
    QTest::newRow("unreadable time")
        << QByteArray("time,co2\n\n2025-03-18 07:00,409\nontem,442\n2025-03-18 07:02,400\n") << ""
        << "Erro: Horário ilegível na linha 4: \"ontem\"." << 0;
    // Tabs separate the fields, so the comma in 409,5 is a decimal comma. The ₂ in the header
    // makes the conversion to UTF-16 go beyond ASCII.
    const QByteArray tabs = "Hora\tCO₂ (ppm)\n2025-03-18 07:00\t409,5\n2025-03-18 07:02\t442\n";
    QTest::newRow("UTF-16LE, tabs") << utf16(tabs, false) << ""
                                    << "" << 2;
    QTest::newRow("UTF-16BE, tabs") << utf16(tabs, true) << ""
                                    << "" << 2;
    QTest::newRow("UTF-16, odd last byte") << utf16(tabs, false) + "x"
                                           << ""
                                           << "Erro: A linha 4 tem UTF-16 malformado." << 0;
    QTest::newRow("sep=; is no header")
        << QByteArray("sep=;\nTime;CO2\n2025-03-18 07:00;409,5\n2025-03-18 07:02;442\n") << ""
        << "" << 2;
    // The length is given because the literal contains a NUL: 16 characters of time, the comma,
    // the 4, the NUL and the line break make 20. Without it the array would stop before the NUL.
    QTest::newRow("NUL byte") << good + QByteArray("2025-03-18 07:04,4\0\n", 20) << ""
                              << "Erro: A linha 4 tem um byte nulo; não é um arquivo de texto."
                              << 0;
    // A point holds about 4,400 years either side of 1970.
    QTest::newRow("a time past the year 6000")
        << QByteArray(
               "time,co2\n2025-03-18 07:00,409\n9999-03-18 07:02,442\n2025-03-18 07:04,450\n")
        << ""
        << "Erro: Horário ilegível na linha 3: \"9999-03-18 07:02\"." << 0;
    // The name alone is one byte over 65536, so the header is refused for its length.
    QTest::newRow("header over 64 KiB, quotes and all")
        << "\"" + QByteArray(65537, 't') + "\",co2\n"
        << ""
        << "Erro: O cabeçalho tem mais de 65536 bytes." << 0;
  }

  void files() {
    QFETCH(QByteArray, file);
    QFETCH(QString, time_column);
    QFETCH(QString, error);
    QFETCH(int, points);
    LoggerRequest request;
    // Left unset for an empty cell, so the column is looked up by its name; an empty request would
    // be something else.
    if (!time_column.isEmpty()) request.time_column = time_column.toStdString();
    // The view takes pointer and size together, so a NUL inside the bytes does not end the file
    // early.
    const LoggerReading read =
        read_logger_file(std::string_view(file.constData(), file.size()), request);
    QCOMPARE(read.error ? QString::fromStdString(error_text(*read.error)) : QString(), error);
    // After an error the series must be empty, with no points left over from the lines read before
    // it.
    QCOMPARE(read.file.series.points.size(), std::size_t(points));
  }

  // Past its limit of readings the record is refused; at the limit it is read.
  void refuses_past_its_reading_limit() {
    const std::string_view file =
        "time,co2\n2025-03-18 07:00,409\n2025-03-18 07:02,442\n2025-03-18 07:04,450\n";
    // Exactly as many readings as the limit pass; one more than the limit is refused, as the next
    // call shows.
    QCOMPARE(read_logger_file(file, {}, 3).file.series.points.size(), std::size_t{3});
    const LoggerReading over = read_logger_file(file, {}, 2);
    QVERIFY(over.error);
    QCOMPARE(error_text(*over.error), std::string("Erro: O registro passa de 2 leituras."));
    // The full limit is written out in words as 100 million, while a small one appears as its
    // number.
    QCOMPARE(error_text({.kind = ErrorKind::too_many_readings,
                         .count = std::size_t{orvasta::import::reading_limit}}),
             std::string("Erro: O registro passa de 100 milhões de leituras."));
  }

  // The layouts loggers and spreadsheets write around their readings: title lines above the
  // header, the date and the time of day in two columns, a footer after the last reading.
  void layouts_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");  // empty: read
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<int>("without_reading");
    const QByteArray readings = "2025-03-18 07:00,409\n2025-03-18 07:02,442\n";
    // The second title line has a comma, and so two fields, yet it must not be taken for the
    // header.
    QTest::newRow("title lines") << "\"Plot Title: Sala 12\"\nLogger: 21061234,\ntime,co2\n" +
                                        readings
                                 << "" << 2 << "" << 0;
    QTest::newRow("no header under the titles")
        << QByteArray("Plot Title\nwhen,co2\n") + readings
        << "Erro: Nenhuma coluna de horário no cabeçalho." << 0 << "" << 0;
    // The date and the time of day are joined from two columns, and the seconds may be there in
    // one row and missing in the next.
    QTest::newRow("date and time of day")
        << QByteArray("n;Data;Hora;CO2\n1;2025-03-18;07:00;409\n2;2025-03-18;07:02:00;442\n") << ""
        << 2 << "" << 0;
    QTest::newRow("a footer")
        << QByteArray("time,co2\n") + readings + "2025-03-18 07:04,\nTotal,2\n\nFim\n"
        << "" << 2
        << QString::fromUtf8(
               "Aviso: as linhas de 4 a 7 vêm depois da última leitura e foram ignoradas.")
        << 0;
    // The same row with no footer after it is an ordinary row without a reading: counted once,
    // with no note.
    QTest::newRow("rows without a reading at the end")
        << QByteArray("time,co2\n") + readings + "2025-03-18 07:04,\n"
        << "" << 2 << "" << 1;
    // A record with more fields than the header: an unquoted decimal comma, most often. Empty
    // fields past the header's (trailing separators) and a footer's are no error.
    const QByteArray four = "time,co2,temp,rh\n2025-03-18 07:00,409,21,40\n";
    // The two decimal commas in 812,5 and 21,5 turn four fields into six. Reading on would take
    // 812 for the CO₂ and shift the rest, so the file is refused.
    QTest::newRow("an unquoted decimal comma")
        << four + "2025-03-18 07:02,442,21,40\n2025-03-18 07:04,450,21,40\n" +
               "2025-03-18 07:06,812,5,21,5,40\n2025-03-18 07:08,800,21,40\n"
        << QString::fromUtf8(
               "Erro: A linha 5 tem 6 campos; o cabeçalho tem 4 (vírgula decimal sem aspas?).")
        << 0 << "" << 0;
    // Nothing comes after this line, but its time is readable, so it is a broken reading and not a
    // footer.
    QTest::newRow("the last reading's decimal comma")
        << QByteArray("time,co2\n") + readings + "2025-03-18 07:04,812,5\n"
        << QString::fromUtf8(
               "Erro: A linha 4 tem 3 campos; o cabeçalho tem 2 (vírgula decimal sem aspas?).")
        << 0 << "" << 0;
    // With semicolons a decimal comma cannot add a field, so the message leaves out that hint.
    QTest::newRow("more fields under semicolons")
        << QByteArray("time;co2\n2025-03-18 07:00;409;x\n2025-03-18 07:02;442\n")
        << QString::fromUtf8("Erro: A linha 2 tem 3 campos; o cabeçalho tem 2.") << 0 << "" << 0;
    QTest::newRow("trailing separators")
        << QByteArray("time,co2\n2025-03-18 07:00,409,,\n2025-03-18 07:02,442, \n") << "" << 2 << ""
        << 0;
    // The extra fields do no harm here: "Total" is no time and no reading follows, so the line
    // belongs to the footer.
    QTest::newRow("more fields in a footer")
        << QByteArray("time,co2\n") + readings + "Total,2,x,y\n"
        << "" << 2
        << QString::fromUtf8(
               "Aviso: as linhas de 4 a 4 vêm depois da última leitura e foram ignoradas.")
        << 0;
    QTest::newRow("an unreadable time before it")
        << QByteArray("time,co2\n2025-03-18 07:00,409\nontem,442\n2025-03-18 07:02,812,5\n") +
               readings
        << QString::fromUtf8("Erro: Horário ilegível na linha 3: \"ontem\".") << 0 << "" << 0;
    // The comma pushes a 5 into the time column. The line is reported for its number of fields,
    // which is the cause, and not for an unreadable time.
    QTest::newRow("columns shifted on one line")
        << QByteArray(
               "co2,time\n409,2025-03-18 07:00\n812,5,2025-03-18 07:02\n"
               "442,2025-03-18 07:04\n")
        << QString::fromUtf8(
               "Erro: A linha 3 tem 3 campos; o cabeçalho tem 2 (vírgula decimal sem aspas?).")
        << 0 << "" << 0;
    QTest::newRow("fewer fields")
        << QByteArray("time,co2,temp\n2025-03-18 07:00,409\n2025-03-18 07:01\n") + readings << ""
        << 2 << "" << 1;
    // The same "Total" line as in the footer row, but readings follow it, so it cannot be skipped
    // as a footer.
    QTest::newRow("an unreadable time among the readings")
        << QByteArray("time,co2\n2025-03-18 07:00,409\nTotal,2\n2025-03-18 07:04,\n") + readings
        << QString::fromUtf8("Erro: Horário ilegível na linha 3: \"Total\".") << 0 << "" << 1;
  }

  // Impossible readings are counted with the first as written, in the file's order, whether a
  // point and three digits turn out to be a decimal or to group thousands; a footer's are not
  // counted.
  void impossible_readings_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<double>>("co2");
    QTest::addColumn<int>("impossible");
    QTest::addColumn<int>("first_line");
    QTest::addColumn<QString>("first_text");
    QTest::addColumn<bool>("thousands");
    // Ends inside the minutes, so each row starts by adding the last digit and its CO₂.
    const QByteArray t = "time;co2\n2025-03-18 07:0";
    // No cell settles the point as a decimal, and each one is followed by three digits, so 1.802
    // is 1802 and 12.400 is 12400.
    QTest::newRow("thousands points")
        << t + "0;1.802\n" + "2025-03-18 07:01;950\n2025-03-18 07:02;12.400\n"
        << QList<double>{1802, 950, 12400} << 0 << 0 << "" << true;
    QTest::newRow("a decimal cell makes 1.802 impossible")
        << t + "0;50\n" + "2025-03-18 07:01;1.802\n2025-03-18 07:02;950.5\n"
        << QList<double>{950.5} << 2 << 2 << "50" << false;
    QTest::newRow("the first impossible one is 1.802")
        << t + "0;1.802\n" + "2025-03-18 07:01;50\n2025-03-18 07:02;950.5\n"
        << QList<double>{950.5} << 2 << 2 << "1.802" << false;
    // A group of thousands does not start with a lone zero, so this cell settles the point as a
    // decimal by itself.
    QTest::newRow("0.123 is a decimal")
        << t + "0;0.123\n" + "2025-03-18 07:01;900\n2025-03-18 07:02;850\n"
        << QList<double>{900, 850} << 1 << 2 << "0.123" << false;
    QTest::newRow("a footer's impossible reading")
        << t + "0;900\n" + "2025-03-18 07:01;850\nTotal;2\n"
        << QList<double>{900, 850} << 0 << 0 << "" << false;
  }

  void impossible_readings() {
    QFETCH(QByteArray, file);
    QFETCH(QList<double>, co2);
    QFETCH(int, impossible);
    QFETCH(int, first_line);
    QFETCH(QString, first_text);
    QFETCH(bool, thousands);
    const LoggerReading read = read_logger_file(std::string_view(file.constData(), file.size()));
    QVERIFY2(!read.error, read.error ? error_text(*read.error).c_str() : "");
    QList<double> got;
    for (const LoggerPoint& p : read.file.series.points) got << p.co2;
    QCOMPARE(got, co2);
    QCOMPARE(static_cast<int>(read.file.impossible), impossible);
    QCOMPARE(static_cast<int>(read.file.first_impossible), first_line);
    // The text is compared as the file wrote it, so "1.802" has to survive until its meaning is
    // settled.
    QCOMPARE(QString::fromStdString(read.file.first_impossible_text), first_text);
    QCOMPARE(read.file.thousands_points, thousands);
  }

  void layouts() {
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    QFETCH(int, points);
    QFETCH(QString, notes);
    QFETCH(int, without_reading);
    const LoggerReading read = read_logger_file(std::string_view(file.constData(), file.size()));
    QCOMPARE(read.error ? QString::fromStdString(error_text(*read.error)) : QString(), error);
    // A refused file has no points, and the comparisons below would read past the end of the
    // series.
    if (read.error) return;
    // QCOMPARE leaves the function when it fails, so the index 1 used below is reached only with
    // the expected number of points, which is two in the rows that read.
    QCOMPARE(static_cast<int>(read.file.series.points.size()), points);
    QString shown;
    for (const ImportNote& n : read.file.notes) shown += QString::fromStdString(note_text(n));
    QCOMPARE(shown, notes);
    QCOMPARE(static_cast<int>(read.file.without_reading), without_reading);
    QCOMPARE(format_logger_time(read.file.series.points[1].time()),
             std::string("2025-03-18 07:02:00"));
  }

  // The front end's hint stands before the sentence's period.
  void hints() {
    const ImportError error{.kind = ErrorKind::unreadable_time, .line = 7, .text = "x"};
    // The hint is added as it is given, with its own leading space or colon; error_text only moves
    // the period behind it.
    QCOMPARE(error_text(error, " (use --formato-data)"),
             std::string("Erro: Horário ilegível na linha 7: \"x\" (use --formato-data)."));
    QCOMPARE(error_text({.kind = ErrorKind::read_failed}, ": disco cheio"),
             std::string("Erro: Falha ao ler a entrada: disco cheio."));
    QCOMPARE(error_text({.kind = ErrorKind::header_too_long, .count = 65536}),
             std::string("Erro: O cabeçalho tem mais de 65536 bytes."));
    QCOMPARE(error_text({.kind = ErrorKind::record_too_long, .line = 3}),
             std::string("Erro: A linha 3 passa do limite de tamanho de uma linha."));
  }
};

// Returns QTest's result, zero when all tests pass. The class has Q_OBJECT in a .cpp file, so the
// moc output is included below it; without that the class would not link.
int run_import_logger_tests(int argc, char** argv) {
  TestImportLogger test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_import_logger.moc"
