// libFuzzer target for the import library's schedule reader, and the day's engine on what it
// reads.
//
// The input is a schedule, read as orvasta-cli dia reads it. Every message must be one line
// starting "Erro: "; a schedule read without errors must have its stretches end to end, none
// ending before it starts, within seven days, and every time written back as it reads. The
// stretches are then run as a day (the form's room, each row's occupants where they read): its
// series has one row more than the day has minutes, and its figures count no more time than
// the day has.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "import/schedule.h"
#include "model/day.h"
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

void check_message(const std::string& message) {
  require(message.starts_with("Erro: "), "a message starts with Erro: ");
  require(message.find('\n') == std::string::npos, "a message is one line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream in(input);
  const ScheduleReading reading = read_schedule(in, 1 << 16);
  if (reading.fatal) check_message(*reading.fatal);
  for (const ScheduleError& error : reading.errors) check_message(schedule_error_text(error));
  if (reading.fatal || reading.read_failed || !reading.errors.empty()) return 0;
  require(!reading.rows.empty(), "a schedule without errors has stretches");

  std::vector<DayStretch> stretches;
  for (std::size_t i = 0; i < reading.rows.size(); ++i) {
    const ScheduleRow& row = reading.rows[i];
    require(row.start_minute <= row.end_minute, "a stretch ends after it starts");
    require(row.end_minute <= longest_schedule_days * minutes_a_day, "within seven days");
    if (i > 0) require(row.start_minute == reading.rows[i - 1].end_minute, "stretches end to end");
    const std::int64_t of_day = row.start_minute % minutes_a_day;
    require(clock_text(of_day).size() == 5, "a time of the first day is HH:MM");
    ScenarioInputs inputs{.volume = 220, .ach = 0.3, .co2_external = 400, .co2_rate = 7};
    if (const auto& cell = row.value(ScheduleColumn::occupants)) {
      inputs.occupants = read_whole(*cell).value_or(0);
    }
    inputs.minutes = row.end_minute - row.start_minute;
    stretches.push_back({inputs, 1100});
  }
  const DayRun day = run_day(stretches, 600);
  const std::int64_t minutes = reading.rows.back().end_minute - reading.rows.front().start_minute;
  require(day.co2.size() == static_cast<std::size_t>(minutes) + 1, "one row more than minutes");
  require(day.figures.counted_minutes == static_cast<double>(minutes), "every minute counted");
  require(day.figures.minutes_above <= day.figures.counted_minutes, "above within the day");
  require(day.figures.longest_above_minutes <= day.figures.minutes_above, "the longest within");
  return 0;
}
