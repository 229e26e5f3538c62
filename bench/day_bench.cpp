// The engine behind orvasta-cli dia against run_model: the example school day
// (docs/examples/manha.csv) repeated over 525,600 minutes, a year, against one run_model call of
// as many minutes. The schedule is read before the timing: only the runs are compared. Each
// figure is the median of seven timed runs.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <variant>
#include <vector>

#include "import/csv.h"
#include "import/schedule.h"
#include "model/day.h"
#include "model/scenario.h"

using namespace orvasta;

namespace {

constexpr std::int64_t year_minutes = 525'600;

// A stretch's scenario: the form's texts with the schedule's cells over them.
std::optional<ScenarioInputs> inputs_of(const import::ScheduleRow& row) {
  FieldTexts texts;
  for (const Field field : all_fields) texts[field] = default_field_texts[field];
  texts[Field::duration] = std::to_string(row.end_minute - row.start_minute);
  for (std::size_t i = import::first_value_column; i < import::schedule_column_count; ++i) {
    const auto column = static_cast<import::ScheduleColumn>(i);
    const auto field = import::schedule_field(column);
    const auto& cell = row.value(column);
    if (field && cell) texts[*field] = import::decimal_point_text(*cell);
  }
  auto parsed = parse_inputs(texts, SimulationMode::acumulo, false);
  if (!std::holds_alternative<ScenarioInputs>(parsed)) return std::nullopt;
  return std::get<ScenarioInputs>(parsed);
}

// The example day's stretches over and over, the last cut short, to `minutes` in all.
std::vector<DayStretch> repeated_day(const char* path, std::int64_t minutes) {
  std::ifstream file(path, std::ios::binary);
  const import::ScheduleReading reading = import::read_schedule(file);
  std::vector<DayStretch> day;
  for (const import::ScheduleRow& row : reading.rows) {
    const auto inputs = inputs_of(row);
    if (!inputs) return {};
    day.push_back({*inputs, inputs->co2_external + reference_above_outdoor_ppm});
  }
  std::vector<DayStretch> stretches;
  for (std::int64_t total = 0; !day.empty() && total < minutes;) {
    for (DayStretch stretch : day) {
      stretch.inputs.minutes = std::min(stretch.inputs.minutes, minutes - total);
      total += stretch.inputs.minutes;
      stretches.push_back(stretch);
      if (total == minutes) break;
    }
  }
  return stretches;
}

void timed(benchmark::internal::Benchmark* b) {
  b->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime()->Unit(
      benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<DayStretch> stretches =
      repeated_day(ORVASTA_SOURCE_DIR "/docs/examples/manha.csv", year_minutes);
  if (stretches.empty()) {
    std::cerr << "day_bench: docs/examples/manha.csv did not read\n";
    return 1;
  }
  ScenarioInputs single = stretches.front().inputs;
  single.minutes = year_minutes;
  benchmark::RegisterBenchmark("day_engine", [&](benchmark::State& state) {
    for (auto _ : state) {
      DayRun day = run_day(stretches, single.co2_initial);
      benchmark::DoNotOptimize(day.figures.peak_ppm);
    }
  })->Apply(timed);
  benchmark::RegisterBenchmark("day_run_model", [&](benchmark::State& state) {
    for (auto _ : state) {
      SimulationResult result = run_model(single);
      benchmark::DoNotOptimize(result.co2_final);
    }
  })->Apply(timed);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
