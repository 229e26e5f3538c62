#include "bench/year_record.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "import/logger.h"

namespace orvasta::bench {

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

std::string write_record_file(std::uint64_t readings, const std::string& name) {
  const char* folder = std::getenv("TMPDIR");
  const std::string path = std::string(folder && *folder ? folder : "/tmp") + "/" + name + "_" +
                           std::to_string(readings) + ".csv";
  std::ofstream out(path, std::ios::binary);
  write_record(readings, out);
  out.close();
  return out ? path : std::string();
}

}  // namespace orvasta::bench
