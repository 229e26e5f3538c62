// orvasta-cli's batch against bare model runs: 10,000 scenarios of 10,000 minutes, read from
// CSV, run and written as CSV on one thread, against the same scenarios through run_model
// alone; then the batch on N threads (the logical cores, at most 8). Each figure is the median
// of five timed runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "cli/batch.h"
#include "model/scenario.h"

using namespace orvasta;

namespace {

constexpr int scenario_count = 10'000;
constexpr int minutes = 10'000;

// Takes the batch's output and keeps none of it, so only producing it is timed.
class Discard : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Occupancy, air-change rate and door opening vary from row to row, as in a sweep.
struct Texts {
  std::string occupants, ach, door_open;
};

Texts texts_of(int row) {
  return {std::to_string(1 + row % 40), "0." + std::to_string(1 + row % 9),
          std::to_string(row % 5 * 25)};
}

// The sweep, as a CSV file and as the model's inputs.
struct Sweep {
  std::string csv = "ocupantes,ach,abertura-porta,duracao\n";
  std::vector<ScenarioInputs> inputs;

  Sweep() {
    for (int row = 0; row < scenario_count; ++row) {
      const Texts t = texts_of(row);
      csv += t.occupants + ',' + t.ach + ',' + t.door_open + ',' + std::to_string(minutes) + '\n';
      FieldTexts fields;
      for (const Field field : all_fields) fields[field] = default_field_texts[field];
      fields[Field::ach] = t.ach;
      fields[Field::door_open] = t.door_open;
      fields[Field::occupants] = t.occupants;
      fields[Field::duration] = std::to_string(minutes);
      inputs.push_back(
          std::get<ScenarioInputs>(parse_inputs(fields, SimulationMode::acumulo, false)));
    }
  }
};

void batch_bare_run_model(benchmark::State& state, const Sweep& sweep) {
  for (auto _ : state) {
    double sum = 0;
    for (const ScenarioInputs& scenario : sweep.inputs) sum += run_model(scenario).co2_final;
    benchmark::DoNotOptimize(sum);
  }
}

// The whole batch, CSV in and out.
void batch(benchmark::State& state, const Sweep& sweep, unsigned threads) {
  cli::BatchOptions options;
  options.threads = threads;
  for (auto _ : state) {
    std::istringstream in(sweep.csv);
    Discard discard;
    std::ostream out(&discard);
    const cli::BatchOutcome outcome = cli::run_batch(in, out, options);
    if (outcome.status != cli::BatchOutcome::Status::done || outcome.rows != scenario_count ||
        outcome.failed_rows != 0) {
      state.SkipWithError("the batch did not run every scenario");
    }
  }
  state.counters["workers"] = static_cast<double>(threads);
}

void timed(benchmark::internal::Benchmark* b) {
  b->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(
      benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char* argv[]) {
  const Sweep sweep;
  const unsigned threads = std::min(std::max(1u, std::thread::hardware_concurrency()), 8u);
  benchmark::RegisterBenchmark("batch_bare_run_model", [&](benchmark::State& state) {
    batch_bare_run_model(state, sweep);
  })->Apply(timed);
  benchmark::RegisterBenchmark("batch_one_thread", [&](benchmark::State& state) {
    batch(state, sweep, 1);
  })->Apply(timed);
  benchmark::RegisterBenchmark("batch_threads", [&](benchmark::State& state) {
    batch(state, sweep, threads);
  })->Apply(timed);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
