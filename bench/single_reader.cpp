#include "bench/single_reader.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "cli/messages.h"
#include "cli/worker_pool.h"
#include "import/csv.h"

namespace orvasta::bench {

using cli::BatchOptions;
using cli::BatchOutcome;
using cli::RowOutput;
using cli::RowRules;
using import::CsvReader;
using import::CsvRecord;

namespace {

// A chunk's records, read by the reading thread until the chunk is full or the input ends;
// false when it ended. Records are kept between chunks so their buffers are reused.
bool read_chunk(CsvReader& reader, const BatchOptions& options, std::vector<CsvRecord>& records,
                std::size_t& count, bool& short_of_memory) {
  count = 0;
  std::size_t bytes = 0;
  try {
    while (count < options.chunk_rows && bytes < options.chunk_bytes) {
      if (count == records.size()) records.emplace_back();
      if (!reader.next(records[count])) return false;
      for (const std::string& field : records[count].fields) bytes += field.size() + sizeof field;
      ++count;
    }
  } catch (const std::bad_alloc&) {
    // The records read whole until then are still run and written.
    short_of_memory = true;
    return false;
  }
  return !reader.failed();
}

// The rows whole from the chunk's first on, written in order; false when the output failed.
bool write_chunk(std::ostream& out, const std::vector<RowOutput>& outputs, std::size_t count,
                 BatchOutcome& outcome) {
  for (std::size_t i = 0; i < count && outputs[i].done; ++i) {
    if (!cli::write_text(out, outputs[i].line)) {
      outcome.status = BatchOutcome::Status::write_failed;
      outcome.message = cli::write_failure_text;
      return false;
    }
    if (outputs[i].failed) ++outcome.failed_rows;
    ++outcome.rows;
  }
  return true;
}

void single_reader_rows(CsvReader& reader, std::ostream& out, const BatchOptions& given,
                        const RowRules& rules, BatchOutcome& outcome) {
  BatchOptions options = given;
  if (options.chunk_rows == 0) options.chunk_rows = 4096;
  if (options.chunk_bytes == 0) options.chunk_bytes = std::size_t{16} << 20;
  cli::WorkerPool pool(std::max(1u, options.threads));
  std::vector<CsvRecord> records;
  std::vector<RowOutput> outputs;
  bool more = true;
  bool short_of_memory = false;
  while (more) {
    std::size_t count = 0;
    more = read_chunk(reader, options, records, count, short_of_memory);
    // Each row's line is written into its own slot, so order is kept.
    if (outputs.size() < count) outputs.resize(count);
    for (std::size_t i = 0; i < count; ++i) outputs[i].done = false;
    try {
      pool.run(count, 4, [&](std::size_t i) {
        RowOutput row = cli::run_row(records[i], rules);
        row.done = true;
        outputs[i] = std::move(row);
      });
    } catch (const std::bad_alloc&) {
      short_of_memory = true;
    }
    if (!write_chunk(out, outputs, count, outcome)) return;
    if (short_of_memory) throw std::bad_alloc();
    // A record of very many fields would keep their slots from chunk to chunk.
    for (std::size_t i = 0; i < count; ++i) {
      if (records[i].fields.capacity() > 4 * cli::input_column_count) records[i] = CsvRecord{};
    }
  }
}

}  // namespace

BatchOutcome run_single_reader(std::istream& in, std::ostream& out, const BatchOptions& options) {
  return cli::run_batch_rows(in, out, options, single_reader_rows);
}

}  // namespace orvasta::bench
