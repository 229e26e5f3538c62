// libFuzzer target for the import library's logger reading.
//
// The input's first line is a --formato-data pattern, the rest a logger's export. Every line
// is also read as a time in each of the loggers' forms: a time read must be a real instant
// that format_logger_time writes back as the same ISO time, and a time of day must lie within
// a day. The export is read as orvasta-cli ajuste reads it (dialect detection, the columns
// found by name, the column's date order decided once), then tidied: the readings must come
// out in strictly rising time, every reading kept or counted as a repeated time, and every gap
// longer than twice the typical step. Small files are fitted by every method, which must not
// crash whatever the readings. The export is also read whole by read_logger_file, whose series
// must rise in instants and keep only possible readings.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "import/csv.h"
#include "import/logger.h"
#include "import/logger_file.h"
#include "model/fit.h"
#include "model/number_text.h"

using namespace orvasta;
using namespace orvasta::import;

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "mismatch: %s\n", what);
    std::abort();
  }
}

void check_time(std::optional<LoggerTime> time) {
  if (!time) return;
  require(read_iso_time(format_logger_time(*time)) == time, "a time written back as ISO");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end_of_pattern = input.find('\n');
  const std::string_view pattern = input.substr(0, end_of_pattern);
  const std::string_view file = end_of_pattern == std::string_view::npos
                                    ? std::string_view()
                                    : input.substr(end_of_pattern + 1);
  const bool pattern_ok = !check_time_pattern(pattern);

  for (std::size_t at = 0; at <= file.size();) {
    const std::size_t next = std::min(file.find('\n', at), file.size());
    const std::string_view line = file.substr(at, next - at);
    check_time(read_iso_time(line));
    check_time(read_slash_time(line, DateOrder::day_first));
    check_time(read_slash_time(line, DateOrder::month_first));
    if (pattern_ok) {
      const auto time = read_patterned_time(line, pattern);
      if (time && pattern.find("%s") == std::string_view::npos) check_time(time);
    }
    if (const auto clock = read_time_of_day(line)) {
      require(*clock >= 0 && *clock < milliseconds_per_day, "a time of day within a day");
    }
    at = next + 1;
  }

  // The reader as a whole: its series in rising instants, each kept reading possible, every
  // clock jump a point of it, and every row accounted for.
  {
    LoggerRequest request;
    if (pattern_ok && !pattern.empty()) request.date_format = std::string(pattern);
    const LoggerReading whole = read_logger_file(file, request);
    if (!whole.error) {
      const LoggerSeries& s = whole.file.series;
      for (std::size_t i = 1; i < s.points.size(); ++i) {
        require(s.points[i - 1].instant() < s.points[i].instant(), "instants strictly rising");
      }
      for (const LoggerPoint& p : s.points) {
        require(p.co2 >= 100 && p.co2 <= 100'000, "a kept reading is a possible one");
      }
      for (const std::size_t jump : s.clock_jumps) {
        require(jump > 0 && jump < s.points.size(), "a clock jump within the series");
      }
      require(s.points.size() + s.repeated_times <= whole.file.rows, "no more readings than rows");
    }
  }

  std::istringstream in{std::string(file)};
  CsvReader reader(in, CsvReader::detect);
  CsvRecord header;
  if (!reader.next(header)) return 0;
  const auto time_column = find_time_column(header.fields);
  const auto co2_column = find_co2_column(header.fields);
  for (const std::string& name : header.fields) {
    const auto named = find_named_column(header.fields, name);
    require(!named || *named < header.fields.size(), "a named column within the header");
  }
  if (!time_column || !co2_column) return 0;

  std::vector<std::string> times;
  std::vector<std::string> values;
  CsvRecord record;
  while (reader.next(record)) {
    times.push_back(*time_column < record.fields.size() ? record.fields[*time_column] : "");
    values.push_back(*co2_column < record.fields.size() ? record.fields[*co2_column] : "");
  }
  const std::vector<std::string_view> views(times.begin(), times.end());
  const TimeReader time_reader = pattern_ok
                                     ? TimeReader::with_pattern(std::string(pattern))
                                     : TimeReader::for_column(header.fields[*time_column], views);
  std::vector<LoggerPoint> points;
  for (std::size_t i = 0; i < times.size(); ++i) {
    const auto co2 = read_real(decimal_point_text(trim_ascii_space(values[i])));
    const auto time = time_reader.read(times[i]);
    if (co2 && std::isfinite(*co2) && time && point_time(*time)) points.push_back({*time, *co2});
  }
  const std::size_t read = points.size();
  const LoggerSeries series = tidy_readings(std::move(points));
  require(series.points.size() + series.repeated_times == read, "every reading kept or counted");
  for (std::size_t i = 1; i < series.points.size(); ++i) {
    require(series.points[i - 1].time() < series.points[i].time(), "times strictly rising");
  }
  for (const LoggerGap& gap : series.gaps) {
    require(gap.to - gap.from > 2 * series.typical_step, "a gap longer than twice the step");
  }

  if (series.points.size() < 3 || series.points.size() > 64) return 0;
  std::vector<Reading> readings;
  const LoggerTime origin = series.points.front().time();
  for (const LoggerPoint& p : series.points) {
    readings.push_back({static_cast<double>(p.time() - origin) / 3'600'000, p.co2});
  }
  const double outdoor = lowest_hourly_mean(readings);
  (void)automatic_decay_window(readings, outdoor);
  for (const FitMethod method :
       {FitMethod::decay, FitMethod::mass_balance, FitMethod::steady_state}) {
    VentilationRequest request{
        .method = method, .co2_external = outdoor, .occupants = 25, .volume = 180};
    (void)fit_ventilation(readings, readings, request);
    request.fit_generation = method == FitMethod::mass_balance;
    (void)fit_ventilation(readings, readings, request);
  }
  return 0;
}
