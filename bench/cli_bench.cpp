// orvasta-cli's batch against bare model runs: 10,000 scenarios of 10,000 minutes, read from
// CSV, run and written as CSV on one thread, against the same scenarios through run_model
// alone; then the batch on N threads (the logical cores, at most 8). Prints one "name value"
// line per figure, times in seconds, each the median of five timed runs after one warm-up.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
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

double median_seconds(const std::function<void()>& work) {
  work();  // warm-up
  std::vector<double> seconds;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[2];
}

}  // namespace

int main() {
  std::string csv = "ocupantes,ach,abertura-porta,duracao\n";
  std::vector<ScenarioInputs> inputs;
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

  volatile double sink = 0;
  const double bare = median_seconds([&] {
    for (const ScenarioInputs& scenario : inputs) sink = sink + run_model(scenario).co2_final;
  });

  bool all_ran = true;
  const auto batch = [&](unsigned threads) {
    return median_seconds([&] {
      std::istringstream in(csv);
      Discard discard;
      std::ostream out(&discard);
      cli::BatchOptions options;
      options.threads = threads;
      const cli::BatchOutcome outcome = cli::run_batch(in, out, options);
      all_ran = all_ran && outcome.status == cli::BatchOutcome::Status::done &&
                outcome.rows == scenario_count && outcome.failed_rows == 0;
    });
  };
  const double one_thread = batch(1);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned threads = std::min(cores, 8u);
  const double n_threads = batch(threads);
  if (!all_ran) {
    std::fprintf(stderr, "cli_bench: the batch did not run every scenario\n");
    return 1;
  }
  std::printf("bare_run_model_s %.6f\n", bare);
  std::printf("batch_one_thread_s %.6f\n", one_thread);
  std::printf("threads %u\n", threads);
  std::printf("batch_threads_s %.6f\n", n_threads);
  std::printf("speedup %.3f\n", one_thread / n_threads);
  return 0;
}
