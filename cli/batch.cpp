#include "cli/batch.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <vector>

#include "cli/text.h"
#include "cli/worker_pool.h"
#include "model/number_text.h"

namespace orvasta::cli {
namespace {

// Where each input column stands in the header; none for a column the header leaves out.
using ColumnMap = std::array<std::optional<std::size_t>, input_column_count>;

// A header name as it is matched: its code points without case, accents or white space at
// either end. A byte that is no part of a well-formed sequence stands as a value no letter has.
std::u32string header_key(std::string_view name) {
  name = trim_ascii_space(name);
  std::u32string key;
  std::size_t i = 0;
  while (i < name.size()) {
    const auto c = static_cast<unsigned char>(name[i]);
    std::uint32_t code = c;
    std::size_t length = 1;
    if (c >= 0x80) {
      const Utf8Sequence sequence = utf8_sequence_at(name, i);
      code = sequence.length > 0 ? sequence.code : 0x110000 + c;
      length = std::max<std::size_t>(sequence.length, 1);
    }
    i += length;
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    if (code >= 0xC0 && code <= 0xFF) {
      // Latin-1's letters, capital and small, folded to their plain letter; the rest stays.
      static constexpr char32_t plain[] =
          U"aaaaaa_ceeeeiiii_nooooo_ouuuuy__aaaaaa_ceeeeiiii_nooooo_ouuuuy_y";
      if (plain[code - 0xC0] != U'_') code = plain[code - 0xC0];
    }
    if (code == 0x2082) code = '2';  // CO₂
    key += static_cast<char32_t>(code);
  }
  return key;
}

std::size_t edit_distance(std::u32string_view a, std::u32string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::optional<std::string> map_header(const CsvRecord& header, ColumnMap& map) {
  if (header.problem == CsvRecord::Problem::too_long) {
    return "Erro: O cabeçalho tem mais de " + std::to_string(header_limit) + " bytes.";
  }
  if (header.problem == CsvRecord::Problem::bad_quotes) {
    return "Erro: O cabeçalho tem aspas malformadas.";
  }
  std::array<std::u32string, input_column_count> known;
  for (std::size_t column = 0; column < input_column_count; ++column) {
    known[column] = header_key(input_column_name(column));
  }
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const std::string& name = header.fields[i];
    const std::u32string key = header_key(name);
    std::size_t column = 0;
    while (column < input_column_count && known[column] != key) ++column;
    if (column == input_column_count) {
      std::string message = "Erro: Coluna desconhecida no cabeçalho: " + quoted(name);
      std::optional<std::size_t> nearest;
      std::size_t nearest_distance = max_suggestion_distance + 1;
      for (std::size_t k = 0; k < input_column_count; ++k) {
        // Beyond the largest distance allowed, the exact distance does not matter.
        if (key.size() > known[k].size() + max_suggestion_distance ||
            known[k].size() > key.size() + max_suggestion_distance) {
          continue;
        }
        const std::size_t distance = edit_distance(key, known[k]);
        if (distance < nearest_distance && 3 * distance <= known[k].size()) {
          nearest = k;
          nearest_distance = distance;
        }
      }
      if (nearest) {
        message += "; a mais próxima é ";
        message += quoted(input_column_name(*nearest));
      }
      message += '.';
      return message;
    }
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
                  const LimitRule& limit, const RowFormat& format) {
  RowOutput output;
  if (record.problem != CsvRecord::Problem::none || record.fields.size() != header_size) {
    ReportRow row;
    row.error = record_error(record, header_size);
    append_row_csv(output.line, row, format);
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
      // A comma in a number is a decimal comma: with a comma between fields it stood inside
      // quotes.
      texts.fields[all_fields[column]] = decimal_point_text(cell);
    }
  }
  const Evaluation evaluation = evaluate(texts, limit);
  append_row_csv(output.line, report_row(texts, evaluation, format.limit_column), format);
  output.failed = !evaluation.error.empty();
  return output;
}

bool write(std::ostream& out, const std::string& text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

void run_rows(std::istream& in, std::ostream& out, const BatchOptions& options,
              BatchOutcome& outcome) {
  CsvReader reader(in, CsvReader::detect, options.record_limit);
  outcome.format = reader.format();
  if (outcome.format.encoding == TextEncoding::windows_1252 && options.note) {
    options.note(windows_1252_note);
  }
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

  RowFormat format;
  format.separator = options.output == OutputDialect::comma       ? ','
                     : options.output == OutputDialect::semicolon ? ';'
                                                                  : outcome.format.separator;
  format.decimal_comma = format.separator != ',';
  format.limit_column = options.limit.above_outdoor;
  std::string text;
  // The mark tells a spreadsheet the output is UTF-8, when the input's told it or it read the
  // input as another encoding.
  if (outcome.format.byte_order_mark || outcome.format.encoding != TextEncoding::utf8) {
    text += "\xEF\xBB\xBF";
  }
  append_header_csv(text, format);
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
        RowOutput row = run_row(records[i], map, header_size, options.limit, format);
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
