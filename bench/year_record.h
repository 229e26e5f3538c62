#pragma once
// A classroom logger's record at one reading a minute, as the ajuste and Medição benchmarks
// read it: "time,co2" with ISO times from Monday 2025-01-06 and whole ppm.

#include <cstdint>
#include <ostream>
#include <string>

namespace orvasta::bench {

inline constexpr std::uint64_t year_of_minutes = 525'600;

void write_record(std::uint64_t readings, std::ostream& out);

// Writes a record of `readings` minutes into the temporary folder; its path, or empty when it
// could not be written.
std::string write_record_file(std::uint64_t readings, const std::string& name);

}  // namespace orvasta::bench
