#include "cli/batch.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "cli/batch_header.h"
#include "cli/messages.h"
#include "cli/ordered_pipeline.h"
#include "cli/worker_pool.h"
#include "import/text.h"
#include "model/lanes.h"
#include "model/number_text.h"

namespace orvasta::cli {

using namespace orvasta::import;
namespace {

// A record that cannot be read as a scenario: its input columns are left empty.
std::string row_error(const CsvRecord& record, std::size_t header_size, char separator) {
  if (auto error = import::record_error(record)) return error_text(*error);
  return error_text({.kind = ErrorKind::field_count,
                     .line = record.line,
                     .count = record.fields.size(),
                     .expected = header_size,
                     .comma_separated = separator == ','});
}

// A record read as a row: its scenario's texts, or why it cannot be one.
struct RowTexts {
  ScenarioTexts texts;
  std::string error;  // the message of a record that cannot be read as a scenario
};

std::string ambiguous_number(std::uint64_t line, std::size_t column, std::string_view cell) {
  return "Erro: A linha " + std::to_string(line) + " tem um número ambíguo em " +
         std::string(input_column_name(column)) + ": " + quoted(cell) +
         " (o arquivo usa vírgula decimal).";
}

// A record's fields, as many as the header's, read as the row's texts: the texts' memory is
// reused from row to row. A number's decimal comma is made a point and its thousands' points
// dropped.
void read_fields(std::span<const std::string_view> fields, const RowRules& rules,
                 std::uint64_t line, RowTexts& row) {
  row.error.clear();
  const ColumnMap& map = rules.map;
  ScenarioTexts& texts = row.texts;
  for (std::size_t column = 0; column < field_count; ++column) {
    const Field field = all_fields[column];
    std::string& text = texts.fields[field];
    // An empty cell takes the form's default, as a missing column does.
    const std::string_view cell = map[column] ? fields[*map[column]] : std::string_view();
    texts.comma_read[field] = false;
    if (cell.empty()) {
      text.assign(default_field_texts[field]);
      continue;
    }
    // One pass over the cell finds its points and commas.
    bool point = false;
    std::size_t comma = std::string_view::npos;
    bool commas = false;  // more than one
    for (std::size_t i = 0; i < cell.size(); ++i) {
      if (cell[i] == '.') {
        point = true;
      } else if (cell[i] == ',') {
        commas = commas || comma != std::string_view::npos;
        comma = i;
      }
    }
    if (point && rules.decimal_commas) {
      // With decimal commas, a point groups thousands or leaves the number in doubt.
      const std::string_view number = trim_ascii_space(cell);
      if (!groups_thousands(number)) {
        row.error = ambiguous_number(line, column, cell);
        return;
      }
      assign_ungrouped(text, number);
    } else {
      text.assign(cell);
      // A comma in a number is a decimal comma (with a comma between fields it stood inside
      // quotes), as decimal_point_text reads it: the only one, and no point.
      if (comma != std::string_view::npos && !commas && !point) {
        text[comma] = '.';
        texts.comma_read[field] = true;
      }
    }
  }
  texts.mode.assign(map[mode_column] ? fields[*map[mode_column]] : std::string_view());
  texts.ac.assign(map[ac_column] ? fields[*map[ac_column]] : std::string_view());
}

void read_row(const CsvRecord& record, const RowRules& rules, RowTexts& row,
              std::vector<std::string_view>& views) {
  if (record.problem != CsvRecord::Problem::none || record.fields.size() != rules.header_size) {
    row.error = row_error(record, rules.header_size, rules.separator);
    return;
  }
  views.assign(record.fields.begin(), record.fields.end());
  read_fields(views, rules, record.line, row);
}

// The fields of a record's bytes when they hold no quote, as split_record gives them then:
// every separator ends one. False, the fields left unknown, when there are more than `most`.
bool split_plain(std::string_view bytes, char separator, std::size_t most,
                 std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t begin = 0;
  for (;;) {
    if (fields.size() == most) return false;
    const std::size_t end = bytes.find(separator, begin);
    if (end == std::string_view::npos) break;
    fields.push_back(bytes.substr(begin, end - begin));
    begin = end + 1;
  }
  fields.push_back(bytes.substr(begin));
  return true;
}

// Appends the row's report line; true when it is refused.
bool append_row(std::string& out, const RowTexts& row, const Evaluation& evaluation,
                const RowFormat& format) {
  if (!row.error.empty()) {
    ReportRow report;
    report.error = row.error;
    append_row_csv(out, report, format);
    return true;
  }
  append_row_csv(out, row.texts, evaluation, format);
  return !evaluation.error.empty();
}

// A chunk of rows on its way: the records' bytes as the reading thread found them, then, from
// a worker, their report lines. Its vectors are kept from chunk to chunk, so their memory is
// reused.
struct Chunk {
  std::string input;  // the records' bytes, one after another
  std::vector<RawRecord> records;
  std::vector<std::size_t> ends;  // where each record's bytes end in `input`

  std::string output;          // the report lines
  std::size_t complete = 0;    // the rows whose lines are whole, from the first on
  std::size_t whole = 0;       // the bytes of `output` those lines take
  std::uint64_t failed = 0;    // of those rows, the refused ones
  std::int64_t minutes = 0;    // the minutes of the rows that ran
  bool out_of_memory = false;  // the rows after `complete` were not done

  // A worker's scratch.
  CsvRecord record;
  std::vector<std::string_view> fields;
  std::vector<RowTexts> rows;
  std::vector<Evaluation> evaluations;
  std::vector<ScenarioInputs> runs;  // the rows that run, in order
  std::vector<double> limits;
  std::vector<std::size_t> run_rows;  // the row of each run
  std::vector<RunSummary> summaries;
};

// The chunk's row `i`, its record's bytes ending where the one before left `begin`: read as its
// scenario's texts, and noted for a run unless it is refused.
void read_and_note(Chunk& chunk, std::size_t i, std::size_t& begin, const RowRules& rules) {
  const RawRecord& raw = chunk.records[i];
  const std::string_view bytes = std::string_view(chunk.input).substr(begin, chunk.ends[i] - begin);
  begin = chunk.ends[i];
  RowTexts& row = chunk.rows[i];
  // Most records hold no quote: their fields are the bytes between separators, read where they
  // stand.
  if (!raw.too_long && !raw.not_utf8 && bytes.find('"') == std::string_view::npos &&
      split_plain(bytes, rules.separator, rules.header_size, chunk.fields) &&
      chunk.fields.size() == rules.header_size) {
    read_fields(chunk.fields, rules, raw.line, row);
  } else {
    CsvRecord& record = chunk.record;
    if (raw.too_long) {
      record.fields.clear();
      record.problem = CsvRecord::Problem::too_long;
    } else {
      split_record(bytes, rules.separator, record);
      if (raw.not_utf8) record.problem = CsvRecord::Problem::not_utf8;
    }
    record.line = raw.line;
    read_row(record, rules, row, chunk.fields);
  }
  Evaluation& evaluation = chunk.evaluations[i];
  evaluation = Evaluation{};
  if (!row.error.empty()) return;
  evaluation = read_scenario(row.texts);
  if (!evaluation.error.empty()) return;
  evaluation.limit_ppm = limit_of(rules.limit, evaluation.inputs);
  chunk.runs.push_back(evaluation.inputs);
  chunk.limits.push_back(evaluation.limit_ppm);
  chunk.run_rows.push_back(i);
}

// Every row of the chunk read and noted; gives how many were, all but when memory ran short.
std::size_t read_rows(Chunk& chunk, const RowRules& rules) {
  const std::size_t count = chunk.records.size();
  if (chunk.rows.size() < count) chunk.rows.resize(count);
  if (chunk.evaluations.size() < count) chunk.evaluations.resize(count);
  chunk.runs.clear();
  chunk.limits.clear();
  chunk.run_rows.clear();
  std::size_t begin = 0;
  for (std::size_t i = 0; i < count; ++i) {
    try {
      read_and_note(chunk, i, begin, rules);
    } catch (const std::bad_alloc&) {
      // Short of memory for this row (a record of very many fields): the rows before it are
      // still run and written. Its run, if any part of it was noted, is dropped.
      chunk.out_of_memory = true;
      if (!chunk.run_rows.empty() && chunk.run_rows.back() == i) chunk.run_rows.pop_back();
      chunk.runs.resize(chunk.run_rows.size());
      chunk.limits.resize(chunk.run_rows.size());
      return i;
    }
  }
  return count;
}

// A worker's part: every row of the chunk split, read, run (side by side, on the lanes) and
// written. Never throws: short of memory, the rows done until then are kept.
void work_on(Chunk& chunk, const RowRules& rules) noexcept {
  chunk.output.clear();
  chunk.complete = 0;
  chunk.whole = 0;
  chunk.failed = 0;
  chunk.minutes = 0;
  chunk.out_of_memory = false;
  try {
    const std::size_t count = read_rows(chunk, rules);
    // A record of very many fields would keep their slots from chunk to chunk.
    if (chunk.record.fields.capacity() > 4 * input_column_count) chunk.record = CsvRecord{};

    for (const ScenarioInputs& run : chunk.runs) chunk.minutes += run.minutes;
    chunk.summaries.resize(chunk.runs.size());
    summarize_runs(chunk.runs, chunk.limits, chunk.summaries, rules.kernel);
    for (std::size_t k = 0; k < chunk.runs.size(); ++k) {
      Evaluation& evaluation = chunk.evaluations[chunk.run_rows[k]];
      evaluation.result = std::move(chunk.summaries[k].result);
      evaluation.figures = chunk.summaries[k].figures;
    }

    for (std::size_t i = 0; i < count; ++i) {
      if (append_row(chunk.output, chunk.rows[i], chunk.evaluations[i], rules.format)) {
        ++chunk.failed;
      }
      chunk.complete = i + 1;
      chunk.whole = chunk.output.size();
    }
  } catch (const std::bad_alloc&) {
    chunk.out_of_memory = true;
  }
}

// The reading thread only finds where records end; the workers split, read, run and write
// them a chunk at a time, and the reading thread writes the chunks out in order as they are
// done. At most a few chunks are out at once, so memory stays bounded whatever the input's
// size.
// With rows_by_work, the rows a chunk takes follow the rows' minutes: a chunk is about
// work_a_chunk minutes of work, a row's texts counted as text_minutes, so that a chunk of long
// runs is short enough to share the work out evenly and a chunk of short ones long enough that
// handing it over costs little beside its work.
constexpr std::int64_t work_a_chunk = 2'000'000;
constexpr std::int64_t text_minutes = 6'000;
constexpr std::size_t fewest_rows_a_chunk = widest_lane_count;
constexpr std::size_t most_rows_a_chunk = 1024;

// Whether every field of a record's bytes is empty, bare or quoted: what a spreadsheet writes
// for a row that is formatted but holds nothing. Such a record is skipped as an empty line is.
bool blank_record(std::string_view bytes, char separator) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] == separator) {
      ++i;
    } else if (bytes.substr(i, 2) == "\"\"" &&
               (i + 2 == bytes.size() || bytes[i + 2] == separator)) {
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

// The next records into `chunk`, up to `rows` of them or `bytes` of input; false when the input
// ended, failed or memory ran short (the records read whole until then are kept).
bool fill_chunk(CsvReader& reader, Chunk& chunk, std::size_t rows, std::size_t bytes,
                bool& short_of_memory) {
  // A chunk of very long records would keep its memory from chunk to chunk.
  if (chunk.input.capacity() > 4 * bytes) std::string().swap(chunk.input);
  chunk.input.clear();
  chunk.records.clear();
  chunk.ends.clear();
  try {
    RawRecord record;
    while (chunk.records.size() < rows && chunk.input.size() < bytes) {
      const std::size_t start = chunk.input.size();
      if (!reader.next_raw(chunk.input, record)) return false;
      if (!record.too_long &&
          blank_record(std::string_view(chunk.input).substr(start), reader.format().separator)) {
        chunk.input.resize(start);
        continue;
      }
      chunk.records.push_back(record);
      chunk.ends.push_back(chunk.input.size());
    }
  } catch (const std::bad_alloc&) {
    short_of_memory = true;
    return false;
  }
  return !reader.failed();
}

void run_pipelined(CsvReader& reader, std::ostream& out, const BatchOptions& options,
                   const RowRules& rules, bool rows_by_work, BatchOutcome& outcome) {
  std::size_t rows_a_chunk = options.chunk_rows;
  const unsigned threads = options.threads;
  // Enough for every worker to have one chunk to work on and one waiting; one chunk alone
  // on one thread.
  const std::size_t slots = threads == 1 ? 1 : std::min<std::size_t>(2 * threads + 2, 48);
  std::vector<Chunk> chunks(slots);
  OrderedPipeline pipeline(threads, slots, [&](std::size_t slot) { work_on(chunks[slot], rules); });
  // The oldest chunk out, written; false when the output failed.
  const auto write_oldest = [&] {
    Chunk& chunk = chunks[pipeline.oldest_done()];
    if (!write_text(out, std::string_view(chunk.output).substr(0, chunk.whole))) {
      outcome.status = BatchOutcome::Status::write_failed;
      outcome.message = write_failure_text;
      return false;
    }
    outcome.rows += chunk.complete;
    outcome.failed_rows += chunk.failed;
    if (rows_by_work && !chunk.records.empty()) {
      const auto rows = static_cast<std::int64_t>(chunk.records.size());
      const std::int64_t per_row = chunk.minutes / rows + text_minutes;
      // A whole number of the widest kernel's lanes' worth of rows, so that runs of one
      // length fill the lanes to the end of the chunk.
      const auto rows_for_work =
          static_cast<std::size_t>(work_a_chunk / per_row) / widest_lane_count * widest_lane_count;
      rows_a_chunk = std::clamp(rows_for_work, fewest_rows_a_chunk, most_rows_a_chunk);
    }
    const bool short_of_memory = chunk.out_of_memory;
    // The lines of very long records would keep their memory from chunk to chunk.
    if (chunk.output.capacity() > 8 * options.chunk_bytes) std::string().swap(chunk.output);
    pipeline.release();
    if (short_of_memory) throw std::bad_alloc();
    return true;
  };
  bool more = true;
  bool short_of_memory = false;
  while (more) {
    if (pipeline.full()) {
      if (!write_oldest()) return;
      continue;
    }
    Chunk& chunk = chunks[pipeline.next_slot()];
    more = fill_chunk(reader, chunk, rows_a_chunk, options.chunk_bytes, short_of_memory);
    // The bytes of a record cut short by the shortage are no record's: `ends` leaves them out.
    if (!chunk.records.empty()) pipeline.submit();
  }
  while (!pipeline.empty()) {
    if (!write_oldest()) return;
  }
  if (short_of_memory) throw std::bad_alloc();
}

// The header read and mapped, and the output's header written: the rules of the rows, or the
// outcome says why not.
std::optional<RowRules> start_rows(CsvReader& reader, std::ostream& out,
                                   const BatchOptions& options, BatchOutcome& outcome) {
  outcome.format = reader.format();
  if (outcome.format.encoding == TextEncoding::windows_1252 && options.note) {
    options.note(windows_1252_note);
  }
  if (is_utf16(outcome.format.encoding) && options.note) options.note(utf16_note);
  CsvRecord header;
  if (!reader.next_within(header, header_limit)) {
    outcome.status = reader.failed() && !reader.error() ? BatchOutcome::Status::read_failed
                                                        : BatchOutcome::Status::bad_header;
    outcome.message = reader.error()    ? error_text(*reader.error())
                      : reader.failed() ? std::string(read_failure_text)
                                        : error_text({.kind = ErrorKind::empty_input});
    return std::nullopt;
  }
  RowRules rules;
  if (auto problem = map_header(header, rules.map)) {
    outcome.status = BatchOutcome::Status::bad_header;
    outcome.message = std::move(*problem);
    return std::nullopt;
  }
  rules.header_size = header.fields.size();
  rules.limit = options.limit;
  rules.separator = outcome.format.separator;
  rules.decimal_commas = outcome.format.decimal_commas;
  rules.kernel = options.kernel;
  RowFormat& format = rules.format;
  format.separator = options.output == OutputDialect::comma       ? ','
                     : options.output == OutputDialect::semicolon ? ';'
                                                                  : outcome.format.separator;
  format.decimal_comma = format.separator != ',';
  format.limit_column = options.limit.above_outdoor;
  std::string text;
  // The mark tells a spreadsheet the output is UTF-8, when the input's told it or it read the
  // input as another encoding, and whenever a spreadsheet's dialect was asked for.
  if (outcome.format.byte_order_mark || outcome.format.encoding != TextEncoding::utf8 ||
      options.output == OutputDialect::semicolon) {
    text += csv_start(OutputDialect::semicolon);
  }
  append_header_csv(text, format);
  if (!write_text(out, text)) {
    outcome.status = BatchOutcome::Status::write_failed;
    outcome.message = write_failure_text;
    return std::nullopt;
  }
  return rules;
}

// After the rows: a read or a write that failed on the way, or in the last flush.
void finish_rows(const CsvReader& reader, std::ostream& out, const BatchOptions& options,
                 BatchOutcome& outcome) {
  // Known only once the rows that told it were read: the note comes after them.
  if (reader.switched_to_windows_1252()) {
    outcome.format.encoding = TextEncoding::windows_1252;
    if (options.note) options.note(windows_1252_note);
  }
  if (outcome.status == BatchOutcome::Status::write_failed) return;
  out.flush();
  if (reader.error()) {
    outcome.status = BatchOutcome::Status::bad_input;
    outcome.message = error_text(*reader.error());
  } else if (reader.failed()) {
    outcome.status = BatchOutcome::Status::read_failed;
    outcome.message = read_failure_text;
  } else if (!out) {
    outcome.status = BatchOutcome::Status::write_failed;
    outcome.message = write_failure_text;
  }
}

// The batch's own sizes, where the options leave them to it.
void run_sized(CsvReader& reader, std::ostream& out, const BatchOptions& options,
               const RowRules& rules, BatchOutcome& outcome) {
  BatchOptions sized = options;
  sized.threads = std::max(1u, options.threads);
  const bool rows_by_work = sized.chunk_rows == 0 && sized.threads > 1;
  if (sized.chunk_rows == 0) sized.chunk_rows = sized.threads == 1 ? 256 : fewest_rows_a_chunk;
  if (sized.chunk_bytes == 0) sized.chunk_bytes = std::size_t{64} << 10;
  run_pipelined(reader, out, sized, rules, rows_by_work, outcome);
}

}  // namespace

RowOutput run_row(const CsvRecord& record, const RowRules& rules) {
  RowOutput output;
  RowTexts row;
  std::vector<std::string_view> views;
  read_row(record, rules, row, views);
  Evaluation evaluation;
  if (row.error.empty()) evaluation = evaluate(row.texts, rules.limit);
  output.failed = append_row(output.line, row, evaluation, rules.format);
  return output;
}

bool write_text(std::ostream& out, std::string_view text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

BatchOutcome run_batch_rows(std::istream& in, std::ostream& out, const BatchOptions& options,
                            RowLoop loop) {
  BatchOutcome outcome;
  try {
    CsvReader reader(in, CsvReader::detect, options.record_limit);
    if (const auto rules = start_rows(reader, out, options, outcome)) {
      loop(reader, out, options, *rules, outcome);
      finish_rows(reader, out, options, outcome);
    }
  } catch (const std::bad_alloc&) {
    // Whatever was short of memory, the rows counted were written whole: they reach the output.
    out.flush();
    outcome.status = out ? BatchOutcome::Status::out_of_memory : BatchOutcome::Status::write_failed;
    if (!out) outcome.message = write_failure_text;
  }
  return outcome;
}

BatchOutcome run_batch(std::istream& in, std::ostream& out, const BatchOptions& options) {
  return run_batch_rows(in, out, options, run_sized);
}

}  // namespace orvasta::cli
