// orvasta-cli's batch against bare model runs: 10,000 scenarios of 10,000 minutes, read from
// CSV, run and written as CSV on one thread, against the same scenarios through run_model
// alone and through the bare lane loop (the model's step over many scenarios at once, in
// vector registers, nothing else); the same with durations from 1 to 10,000 minutes; the batch
// on N threads (the logical cores, at most 8); and 2,000,000 short rows (about 100 MB of CSV)
// on N threads, against the single-reader path (bench/single_reader.h). Each figure is the
// median of five timed runs (three for the short rows). ORVASTA_KERNEL forces the lanes'
// kernel, as it does in orvasta-cli.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "bench/single_reader.h"
#include "cli/batch.h"
#include "cli/kernel_choice.h"
#include "model/lanes.h"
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

// The sweep, as a CSV file and as the model's inputs: every duration `minutes`, or with
// `varied` every duration from 1 to `minutes` once, in a scrambled order.
struct Sweep {
  std::string csv = "ocupantes,ach,abertura-porta,duracao\n";
  std::vector<ScenarioInputs> inputs;
  double scenario_minutes = 0;

  explicit Sweep(bool varied) {
    for (int row = 0; row < scenario_count; ++row) {
      const Texts t = texts_of(row);
      // 7,919 is prime to 10,000: row by row, it takes every duration once.
      const int duration = varied ? 1 + row * 7'919 % minutes : minutes;
      scenario_minutes += duration;
      csv += t.occupants + ',' + t.ach + ',' + t.door_open + ',' + std::to_string(duration) + '\n';
      FieldTexts fields;
      for (const Field field : all_fields) fields[field] = default_field_texts[field];
      fields[Field::ach] = t.ach;
      fields[Field::door_open] = t.door_open;
      fields[Field::occupants] = t.occupants;
      fields[Field::duration] = std::to_string(duration);
      inputs.push_back(
          std::get<ScenarioInputs>(parse_inputs(fields, SimulationMode::acumulo, false)));
    }
  }
};

// 2,000,000 rows of an hour each, every field given and varied: about 100 MB.
struct ShortRows {
  static constexpr int rows = 2'000'000;
  std::string csv =
      "volume,ach,area-porta,abertura-porta,area-janela,abertura-janela,co2-externo,"
      "co2-inicial,ocupantes,taxa-co2,duracao,modo\n";

  ShortRows() {
    csv.reserve(std::size_t{rows} * 56);
    for (int row = 0; row < rows; ++row) {
      csv += std::to_string(100 + row % 400) + ".5,0." + std::to_string(10 + row % 90) + ",1.9," +
             std::to_string(row % 5 * 25) + ",6.5," + std::to_string(row % 3 * 10) + ",4" +
             std::to_string(10 + row % 90) + ',' + std::to_string(500 + row % 500) + ',' +
             std::to_string(1 + row % 60) + ",7." + std::to_string(row % 10) + ",60," +
             (row % 2 == 0 ? "acumulo" : "dispersao") + '\n';
    }
  }
};

// The bare lane loop: the model's five rounded operations over many scenarios at once, 8
// vectors interleaved, each scenario's rates in memory and its level in a register; no figure,
// no refill, no text. The same arithmetic as the batch's, on the instructions its kernel uses.
struct LaneRates {
  std::vector<double> ach, external, generation, initial;
  std::size_t lanes = 0;  // a multiple of 64, the idle ones on zeros
};

LaneRates lane_rates(const Sweep& sweep) {
  LaneRates rates;
  rates.lanes = (sweep.inputs.size() + 63) / 64 * 64;
  for (auto* column : {&rates.ach, &rates.external, &rates.generation, &rates.initial}) {
    column->assign(rates.lanes, 0.0);
  }
  for (std::size_t i = 0; i < sweep.inputs.size(); ++i) {
    const RunRates r = run_rates(sweep.inputs[i]);
    rates.ach[i] = r.ach_adjusted;
    rates.external[i] = sweep.inputs[i].co2_external;
    rates.generation[i] = r.generation_per_minute;
    rates.initial[i] = sweep.inputs[i].co2_initial;
  }
  return rates;
}

#define ORVASTA_BARE_LANES(name, isa, V, width, load, set1, add, sub, mul, div, reduce)            \
  __attribute__((target(isa))) double name(const LaneRates& r, std::int64_t steps) {               \
    double sum = 0;                                                                                \
    for (std::size_t first = 0; first < r.lanes; first += 8 * (width)) {                           \
      const double* const ach = r.ach.data() + first;                                              \
      const double* const external = r.external.data() + first;                                    \
      const double* const generation = r.generation.data() + first;                                \
      V co2[8];                                                                                    \
      for (int j = 0; j < 8; ++j) co2[j] = load(r.initial.data() + first + j * (width));           \
      const V sixty = set1(60);                                                                    \
      for (std::int64_t step = 0; step < steps; ++step) {                                          \
        for (int j = 0; j < 8; ++j) {                                                              \
          const V removed =                                                                        \
              div(mul(load(ach + j * (width)), sub(co2[j], load(external + j * (width)))), sixty); \
          co2[j] = add(co2[j], sub(load(generation + j * (width)), removed));                      \
        }                                                                                          \
      }                                                                                            \
      for (int j = 0; j < 8; ++j) sum += reduce(co2[j]);                                           \
    }                                                                                              \
    return sum;                                                                                    \
  }

double first_of(__m128d v) { return _mm_cvtsd_f64(v); }
__attribute__((target("avx2"))) double first_of(__m256d v) {
  return _mm_cvtsd_f64(_mm256_castpd256_pd128(v));
}
__attribute__((target("avx512f"))) double first_of(__m512d v) {
  double lanes[8];
  _mm512_storeu_pd(lanes, v);
  return lanes[0];
}

ORVASTA_BARE_LANES(bare_lanes_sse2, "sse2", __m128d, 2, _mm_loadu_pd, _mm_set1_pd, _mm_add_pd,
                   _mm_sub_pd, _mm_mul_pd, _mm_div_pd, first_of)
ORVASTA_BARE_LANES(bare_lanes_avx2, "avx2", __m256d, 4, _mm256_loadu_pd, _mm256_set1_pd,
                   _mm256_add_pd, _mm256_sub_pd, _mm256_mul_pd, _mm256_div_pd, first_of)
ORVASTA_BARE_LANES(bare_lanes_avx512, "avx512f", __m512d, 8, _mm512_loadu_pd, _mm512_set1_pd,
                   _mm512_add_pd, _mm512_sub_pd, _mm512_mul_pd, _mm512_div_pd, first_of)

// On the batch's kernel; the reference one has no bare loop of its own, and takes SSE2's.
void bare_lane_loop(benchmark::State& state, const Sweep& sweep, LaneKernel batch_kernel) {
  const LaneRates rates = lane_rates(sweep);
  const LaneKernel kernel = batch_kernel == LaneKernel::reference ? LaneKernel::sse2 : batch_kernel;
  for (auto _ : state) {
    double sum = 0;
    switch (kernel) {
      case LaneKernel::avx512:
        sum = bare_lanes_avx512(rates, minutes);
        break;
      case LaneKernel::avx2:
        sum = bare_lanes_avx2(rates, minutes);
        break;
      default:
        sum = bare_lanes_sse2(rates, minutes);
        break;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["scenario_minutes"] = sweep.scenario_minutes;
  state.SetLabel(std::string(lane_kernel_name(kernel)));
}

void batch_bare_run_model(benchmark::State& state, const Sweep& sweep) {
  for (auto _ : state) {
    double sum = 0;
    for (const ScenarioInputs& scenario : sweep.inputs) sum += run_model(scenario).co2_final;
    benchmark::DoNotOptimize(sum);
  }
}

using RunBatch = cli::BatchOutcome (*)(std::istream&, std::ostream&, const cli::BatchOptions&);

// The whole batch, CSV in and out.
void batch(benchmark::State& state, const std::string& csv, std::uint64_t rows,
           const cli::BatchOptions& options, RunBatch run = cli::run_batch) {
  for (auto _ : state) {
    std::istringstream in(csv);
    Discard discard;
    std::ostream out(&discard);
    const cli::BatchOutcome outcome = run(in, out, options);
    if (outcome.status != cli::BatchOutcome::Status::done || outcome.rows != rows ||
        outcome.failed_rows != 0) {
      state.SkipWithError("the batch did not run every scenario");
    }
  }
  state.counters["workers"] = static_cast<double>(options.threads);
}

void timed(benchmark::internal::Benchmark* b) {
  b->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(
      benchmark::kMillisecond);
}

void timed_thrice(benchmark::internal::Benchmark* b) {
  b->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime()->Unit(
      benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char* argv[]) {
  // As orvasta-cli does, ORVASTA_KERNEL forces the lanes' kernel.
  const auto forced = cli::forced_kernel(std::getenv("ORVASTA_KERNEL"));
  if (const auto* problem = std::get_if<std::string>(&forced)) {
    std::cerr << *problem << '\n';
    return 2;
  }
  const LaneKernel kernel =
      std::get<std::optional<LaneKernel>>(forced).value_or(fastest_lane_kernel());
  const Sweep sweep(false);
  const Sweep varied(true);
  const ShortRows short_rows;
  const unsigned threads = std::min(std::max(1u, std::thread::hardware_concurrency()), 8u);
  cli::BatchOptions one_thread;
  one_thread.kernel = kernel;
  cli::BatchOptions many_threads = one_thread;
  many_threads.threads = threads;
  benchmark::RegisterBenchmark("batch_bare_run_model", [&](benchmark::State& state) {
    batch_bare_run_model(state, sweep);
  })->Apply(timed);
  benchmark::RegisterBenchmark("bare_lane_loop", [&](benchmark::State& state) {
    bare_lane_loop(state, sweep, kernel);
  })->Apply(timed);
  benchmark::RegisterBenchmark("batch_one_thread", [&](benchmark::State& state) {
    batch(state, sweep.csv, scenario_count, one_thread);
    state.counters["scenario_minutes"] = sweep.scenario_minutes;
  })->Apply(timed);
  benchmark::RegisterBenchmark("batch_varied_one_thread", [&](benchmark::State& state) {
    batch(state, varied.csv, scenario_count, one_thread);
    state.counters["scenario_minutes"] = varied.scenario_minutes;
  })->Apply(timed);
  benchmark::RegisterBenchmark("batch_threads", [&](benchmark::State& state) {
    batch(state, sweep.csv, scenario_count, many_threads);
  })->Apply(timed);
  benchmark::RegisterBenchmark("short_rows_single_reader", [&](benchmark::State& state) {
    batch(state, short_rows.csv, ShortRows::rows, many_threads, bench::run_single_reader);
  })->Apply(timed_thrice);
  benchmark::RegisterBenchmark("short_rows_threads", [&](benchmark::State& state) {
    batch(state, short_rows.csv, ShortRows::rows, many_threads);
  })->Apply(timed_thrice);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
