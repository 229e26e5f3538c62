// orvasta-cli ajuste on a logger's year at one reading a minute (525,600 readings, about 12.8
// MB), against a bare read of the same file: its lines split by import::CsvReader and each
// time and CO₂ parsed into a vector, nothing else. Each figure is the median of five timed runs
// of the whole command, from the file on disk.
//
//   logger_bench --write READINGS FILE   writes such a record of READINGS minutes and exits:
//                                        bench/run.sh measures ajuste's peak memory on them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/year_record.h"
#include "cli/command_line.h"
#include "import/csv.h"
#include "import/logger.h"
#include "model/number_text.h"

using namespace orvasta;
using orvasta::bench::year_of_minutes;

namespace {

// Takes the command's output and keeps none of it.
class Discard : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void ajuste(benchmark::State& state, const std::string& path) {
  Discard discard;
  std::ostream out(&discard);
  std::ostream err(&discard);
  std::ifstream no_input;
  for (auto _ : state) {
    const int status = cli::run_cli({"ajuste", "--co2-externo", "420", path}, {no_input, out, err});
    if (status != cli::exit_ok) state.SkipWithError("ajuste did not fit the record");
  }
}

// What any reader of the file must do at least.
void bare_read(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    import::CsvReader reader(in, import::CsvReader::detect);
    import::CsvRecord record;
    reader.next(record);
    std::vector<std::pair<import::LoggerTime, double>> readings;
    while (reader.next(record)) {
      const auto time = import::read_iso_time(record.fields[0]);
      const auto co2 = read_real(record.fields[1]);
      if (time && co2) readings.emplace_back(*time, *co2);
    }
    if (readings.size() != year_of_minutes) state.SkipWithError("the record was not read whole");
    benchmark::DoNotOptimize(readings.data());
  }
}

void timed(benchmark::internal::Benchmark* b) {
  b->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(
      benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 4 && std::string_view(argv[1]) == "--write") {
    std::ofstream out(argv[3], std::ios::binary);
    bench::write_record(std::strtoull(argv[2], nullptr, 10), out);
    out.close();
    return out ? 0 : 1;
  }
  const std::string path = bench::write_record_file(year_of_minutes, "orvasta_logger_bench");
  if (path.empty()) {
    std::fprintf(stderr, "logger_bench: cannot write the record\n");
    return 1;
  }
  benchmark::RegisterBenchmark("ajuste_year", [&](benchmark::State& state) {
    ajuste(state, path);
  })->Apply(timed);
  benchmark::RegisterBenchmark("bare_read_year", [&](benchmark::State& state) {
    bare_read(state, path);
  })->Apply(timed);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(path.c_str());
  return 0;
}
