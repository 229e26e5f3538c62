#include "cli/batch.h"

#include <array>
#include <new>
#include <optional>
#include <vector>

#include "cli/text.h"
#include "cli/worker_pool.h"

namespace orvasta::cli {
namespace {

// Where each input column stands in the header; none for a column the header leaves out.
using ColumnMap = std::array<std::optional<std::size_t>, input_column_count>;

std::optional<std::string> map_header(const CsvRecord& header, ColumnMap& map) {
  if (header.problem == CsvRecord::Problem::too_long) {
    return "Erro: O cabeçalho tem mais de " + std::to_string(header_limit) + " bytes.";
  }
  if (header.problem == CsvRecord::Problem::bad_quotes) {
    return "Erro: O cabeçalho tem aspas malformadas.";
  }
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const std::string& name = header.fields[i];
    std::size_t column = 0;
    while (column < input_column_count && input_column_name(column) != name) ++column;
    if (column == input_column_count)
      return "Erro: Coluna desconhecida no cabeçalho: " + quoted(name) + ".";
    if (map[column]) return "Erro: Coluna repetida no cabeçalho: " + quoted(name) + ".";
    map[column] = i;
  }
  return std::nullopt;
}

// A record that cannot be read as a scenario: its input columns are left empty.
std::string record_error(const CsvRecord& record, std::size_t header_size) {
  const std::string line = std::to_string(record.line);
  switch (record.problem) {
    case CsvRecord::Problem::too_long:
      return "Erro: A linha " + line + " passa do limite de tamanho de uma linha.";
    case CsvRecord::Problem::bad_quotes:
      return "Erro: A linha " + line + " tem aspas malformadas.";
    case CsvRecord::Problem::none:
      break;
  }
  const std::size_t fields = record.fields.size();
  return "Erro: A linha " + line + " tem " + std::to_string(fields) +
         (fields == 1 ? " campo" : " campos") + "; o cabeçalho tem " + std::to_string(header_size) +
         ".";
}

// One row's report line, and whether its scenario was refused.
struct RowOutput {
  std::string line;
  bool failed = false;
  bool done = false;  // the line is whole
};

RowOutput run_row(const CsvRecord& record, const ColumnMap& map, std::size_t header_size,
                  double limit_ppm) {
  RowOutput output;
  if (record.problem != CsvRecord::Problem::none || record.fields.size() != header_size) {
    ReportRow row;
    row.error = record_error(record, header_size);
    append_row_csv(output.line, row);
    output.failed = true;
    return output;
  }
  ScenarioTexts texts = default_scenario_texts();
  for (std::size_t column = 0; column < input_column_count; ++column) {
    if (!map[column]) continue;
    const std::string& cell = record.fields[*map[column]];
    // An empty cell takes the form's default, as a missing column does.
    if (cell.empty()) continue;
    if (column == mode_column) {
      texts.mode = cell;
    } else if (column == ac_column) {
      texts.ac = cell;
    } else {
      texts.fields[all_fields[column]] = cell;
    }
  }
  const Evaluation evaluation = evaluate(texts, limit_ppm);
  append_row_csv(output.line, report_row(texts, evaluation));
  output.failed = !evaluation.error.empty();
  return output;
}

bool write(std::ostream& out, const std::string& text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

void run_rows(std::istream& in, std::ostream& out, const BatchOptions& options,
              BatchOutcome& outcome) {
  CsvReader reader(in, options.record_limit);
  CsvRecord header;
  if (!reader.next_within(header, header_limit)) {
    outcome.status =
        reader.failed() ? BatchOutcome::Status::read_failed : BatchOutcome::Status::bad_header;
    outcome.message = reader.failed() ? "Erro: Falha ao ler a entrada."
                                      : "Erro: A entrada está vazia; falta o cabeçalho.";
    return;
  }
  ColumnMap map;
  if (auto problem = map_header(header, map)) {
    outcome.status = BatchOutcome::Status::bad_header;
    outcome.message = std::move(*problem);
    return;
  }
  const std::size_t header_size = header.fields.size();

  std::string text;
  append_header_csv(text);
  if (!write(out, text)) {
    outcome.status = BatchOutcome::Status::write_failed;
    outcome.message = "Erro: Falha ao escrever a saída.";
    return;
  }

  WorkerPool pool(options.threads);
  std::vector<CsvRecord> records;
  std::vector<RowOutput> outputs;
  bool more = true;
  bool short_of_memory = false;
  while (more) {
    // Read a chunk. Records are kept between chunks so their buffers are reused.
    std::size_t count = 0;
    std::size_t bytes = 0;
    try {
      while (count < options.chunk_rows && bytes < options.chunk_bytes) {
        if (count == records.size()) records.emplace_back();
        if (!reader.next(records[count])) {
          more = false;
          break;
        }
        for (const std::string& field : records[count].fields) {
          bytes += field.size() + sizeof field;
        }
        ++count;
      }
    } catch (const std::bad_alloc&) {
      // The records read whole until then are still run and written.
      short_of_memory = true;
      more = false;
    }
    if (reader.failed()) more = false;

    // Run it on the pool; each row's line is written into its own slot, so order is kept.
    if (outputs.size() < count) outputs.resize(count);
    for (std::size_t i = 0; i < count; ++i) outputs[i].done = false;
    try {
      pool.run(count, 4, [&](std::size_t i) {
        RowOutput row = run_row(records[i], map, header_size, options.limit_ppm);
        row.done = true;
        outputs[i] = std::move(row);
      });
    } catch (const std::bad_alloc&) {
      short_of_memory = true;
    }

    // The rows whole from the chunk's first on go out, in order.
    std::size_t complete = 0;
    while (complete < count && outputs[complete].done) ++complete;
    for (std::size_t i = 0; i < complete; ++i) {
      if (!write(out, outputs[i].line)) {
        outcome.status = BatchOutcome::Status::write_failed;
        outcome.message = "Erro: Falha ao escrever a saída.";
        return;
      }
      if (outputs[i].failed) ++outcome.failed_rows;
      ++outcome.rows;
    }
    if (short_of_memory) throw std::bad_alloc();
    // A record of very many fields would keep their slots from chunk to chunk.
    for (std::size_t i = 0; i < count; ++i) {
      if (records[i].fields.capacity() > 4 * input_column_count) records[i] = CsvRecord{};
    }
  }
  out.flush();
  if (reader.failed()) {
    outcome.status = BatchOutcome::Status::read_failed;
    outcome.message = "Erro: Falha ao ler a entrada.";
  } else if (!out) {
    outcome.status = BatchOutcome::Status::write_failed;
    outcome.message = "Erro: Falha ao escrever a saída.";
  }
}

}  // namespace

BatchOutcome run_batch(std::istream& in, std::ostream& out, const BatchOptions& options) {
  BatchOutcome outcome;
  try {
    run_rows(in, out, options, outcome);
  } catch (const std::bad_alloc&) {
    // Whatever was short of memory, the rows counted were written whole: they reach the output.
    out.flush();
    outcome.status = out ? BatchOutcome::Status::out_of_memory : BatchOutcome::Status::write_failed;
    if (!out) outcome.message = "Erro: Falha ao escrever a saída.";
  }
  return outcome;
}

}  // namespace orvasta::cli
