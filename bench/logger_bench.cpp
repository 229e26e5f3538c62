// orvasta-cli ajuste on a logger's year at one reading a minute (525,600 readings, about 12.8
// MB), against a bare read of the same file: its lines split by import::CsvReader and each
// time and CO₂ parsed into a vector, nothing else. Each figure is the median of five timed runs
// of the whole command, from the file on disk.
//
//   logger_bench --write READINGS FILE   writes such a record of READINGS minutes and exits:
//                                        bench/run.sh measures ajuste's peak memory on them.
#include <benchmark/benchmark.h>

#include <cmath>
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

#include "cli/command_line.h"
#include "import/csv.h"
#include "import/logger.h"
#include "model/number_text.h"

using namespace orvasta;

namespace {

constexpr std::uint64_t year_of_minutes = 525'600;

// Takes the command's output and keeps none of it.
class Discard : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A classroom's record from Monday 2025-01-06, one reading a minute: 25 people in 180 m³ on
// weekdays from 07:00 to 12:00 and from 13:00 to 17:00, the windows open in class (λ 1.2 per
// hour) and shut otherwise (λ 0.3), so that every evening and weekend is a long decay; the
// outdoor air at 420 ppm, a sensor's noise of about 6 ppm, whole ppm as loggers write them.
void write_record(std::uint64_t readings, std::ostream& out) {
  const double generation = 25 * 12 / 180.0 * 1000;  // ppm per hour
  const import::LoggerTime start = *import::read_iso_time("2025-01-06 00:00:00");
  std::uint64_t seed = 0x2545F4914F6CDD1D;
  const auto uniform = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  out << "time,co2\n";
  double excess = 0;  // over the outdoor level
  for (std::uint64_t k = 0; k < readings; ++k) {
    const std::uint64_t minute_of_week = k % (7 * 1440);
    const std::uint64_t minute_of_day = minute_of_week % 1440;
    const bool weekday = minute_of_week < 5 * 1440;
    const bool in_class = weekday && ((minute_of_day >= 420 && minute_of_day < 720) ||
                                      (minute_of_day >= 780 && minute_of_day < 1020));
    const double lambda = in_class ? 1.2 : 0.3;
    const double g = in_class ? generation : 0;
    const double decay = std::exp(-lambda / 60);
    excess = g / lambda + (excess - g / lambda) * decay;
    // The sum of four uniforms less two, scaled: near normal, σ 6 ppm.
    const double noise = (uniform() + uniform() + uniform() + uniform() - 2) * 6 * std::sqrt(3.0);
    const std::string time =
        import::format_logger_time(start + static_cast<import::LoggerTime>(k) * 60'000);
    out << time << ',' << std::lround(420 + excess + noise) << '\n';
  }
}

std::string record_path(std::uint64_t readings) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/orvasta_logger_bench_" +
         std::to_string(readings) + ".csv";
}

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
    write_record(std::strtoull(argv[2], nullptr, 10), out);
    out.close();
    return out ? 0 : 1;
  }
  const std::string path = record_path(year_of_minutes);
  {
    std::ofstream out(path, std::ios::binary);
    write_record(year_of_minutes, out);
    out.close();
    if (!out) {
      std::fprintf(stderr, "logger_bench: cannot write %s\n", path.c_str());
      return 1;
    }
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
