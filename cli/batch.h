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

// A header longer than this is refused as soon as it is seen to be: no real one comes close.
inline constexpr std::size_t header_limit = std::size_t{1} << 16;  // bytes

struct BatchOutcome {
  enum class Status {
    done,         // every row has its output row; failed_rows tells how many were refused
    bad_header,   // nothing but the message was written
    read_failed,  // the rows before the failure were written
    write_failed,
    out_of_memory,  // the rows counted in `rows` were written, whole and in order
  };
  Status status = Status::done;
  std::string message;     // for read_failed, write_failed and bad_header
  std::uint64_t rows = 0;  // the rows written after the header
  std::uint64_t failed_rows = 0;
};

// Never throws for want of memory: the rows complete until then are written and flushed, and
// the status says out_of_memory.
BatchOutcome run_batch(std::istream& in, std::ostream& out, const BatchOptions& options);

}  // namespace orvasta::cli
