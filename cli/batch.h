#pragma once
// The batch: one scenario per CSV row in, one report row per scenario out, in input order.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "cli/csv.h"
#include "cli/scenario_row.h"

namespace orvasta::cli {

struct BatchOptions {
  double limit_ppm = default_limit_ppm;
  unsigned threads = 1;
  // Rows are read, run and written a chunk at a time: at most this many rows, or the rows that
  // fit in this many bytes of input, whichever ends first.
  std::size_t chunk_rows = 4096;
  std::size_t chunk_bytes = std::size_t{16} << 20;
  std::size_t record_limit = CsvReader::default_record_limit;
};

struct BatchOutcome {
  enum class Status {
    done,         // every row has its output row; failed_rows tells how many were refused
    bad_header,   // nothing but the message was written
    read_failed,  // the rows before the failure were written
    write_failed,
  };
  Status status = Status::done;
  std::string message;  // for any status but done
  std::uint64_t rows = 0;
  std::uint64_t failed_rows = 0;
};

BatchOutcome run_batch(std::istream& in, std::ostream& out, const BatchOptions& options);

}  // namespace orvasta::cli
