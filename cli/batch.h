#pragma once
// The batch: one scenario per CSV row in, one report row per scenario out, in input order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/csv_output.h"
#include "cli/scenario_row.h"
#include "import/csv.h"

namespace orvasta::cli {

struct BatchOptions {
  LimitRule limit;
  OutputDialect output = OutputDialect::as_input;  // --saida-csv
  // Given the notes about the input for standard error (that it is read as Windows-1252), as
  // soon as they are known: before the rows, or after them when a byte past the first 64 KiB
  // was the first to tell.
  std::function<void(std::string_view)> note;
  unsigned threads = 1;
  // Rows are read, run and written a chunk at a time: at most this many rows, or the rows that
  // fit in this many bytes of input, whichever ends first; a few chunks per thread are out at
  // once. 0: 256 rows on one thread; on more, from 64 rows for long runs (smaller chunks share
  // the work out more evenly) to 1024 for short ones (larger ones cost less to hand over), as
  // the rows' durations so far have it; and 64 KiB.
  std::size_t chunk_rows = 0;
  std::size_t chunk_bytes = 0;
  std::size_t record_limit = import::CsvReader::default_record_limit;
  // The lanes' instructions; the fastest this machine runs unless ORVASTA_KERNEL forces one.
  LaneKernel kernel = fastest_lane_kernel();
};

// The header's names are matched ignoring case, accents (and the subscript in CO₂), white
// space at either end (no-break spaces too) and whether spaces, hyphens or underscores stand
// between their words; a column also goes by its field's labels in the form and the report,
// with or without their colon, and a unit in parentheses at the end of a name must be the
// column's own. A name that matches none is refused with the nearest one when it is within
// max_suggestion_distance edits of it and within a third of its length.
inline constexpr std::size_t max_suggestion_distance = 2;

// A header longer than this is refused as soon as it is seen to be: no real one comes close.
inline constexpr std::size_t header_limit = std::size_t{1} << 16;  // bytes

struct BatchOutcome {
  enum class Status {
    done,         // every row has its output row; failed_rows tells how many were refused
    bad_header,   // nothing but the message was written
    read_failed,  // the rows before the failure were written
    bad_input,    // the rows before the line the message names were written
    write_failed,
    out_of_memory,  // the rows counted in `rows` were written, whole and in order
  };
  Status status = Status::done;
  std::string message;     // for read_failed, write_failed, bad_header and bad_input
  std::uint64_t rows = 0;  // the rows written after the header
  std::uint64_t failed_rows = 0;
  import::CsvFormat format;  // the input's
};

using import::utf16_note;
using import::windows_1252_note;

// Never throws for want of memory: the rows complete until then are written and flushed, and
// the status says out_of_memory.
BatchOutcome run_batch(std::istream& in, std::ostream& out, const BatchOptions& options);

// The batch's rows another way, to measure or check the batch against: the header is read and
// the output's written as run_batch does, and a loop of the caller's runs the rows.

// Where each input column stands in the header; none for a column the header leaves out.
using ColumnMap = std::array<std::optional<std::size_t>, input_column_count>;

// What every row of a batch is read and written with.
struct RowRules {
  ColumnMap map;
  std::size_t header_size = 0;
  LimitRule limit;
  RowFormat format;
  char separator = ',';  // the input's
  // The input writes decimal commas: a point in a number groups thousands ("1.500" is 1500),
  // and a number it leaves in doubt ("1.5") refuses its row.
  bool decimal_commas = false;
  LaneKernel kernel = LaneKernel::reference;
};

// One row's report line, and whether its scenario was refused.
struct RowOutput {
  std::string line;
  bool failed = false;
  bool done = false;  // the line is whole
};

// A record read whole by the reader, run on its own (no lanes) and written as a line.
RowOutput run_row(const import::CsvRecord& record, const RowRules& rules);

// Writes `text`; false when the output failed.
bool write_text(std::ostream& out, std::string_view text);

// Runs and writes the rows after the header, counting them in the outcome; a failed write
// sets its status. It may throw std::bad_alloc once the rows done are written.
using RowLoop = void (*)(import::CsvReader& reader, std::ostream& out, const BatchOptions& options,
                         const RowRules& rules, BatchOutcome& outcome);

// run_batch with `loop` for its rows.
BatchOutcome run_batch_rows(std::istream& in, std::ostream& out, const BatchOptions& options,
                            RowLoop loop);

}  // namespace orvasta::cli
