// orvasta-cli lote [OPÇÕES] ARQUIVO.csv: one scenario per row of a CSV file.
#include <istream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/command.h"
#include "cli/messages.h"
#include "cli/scenario_row.h"
#include "import/text.h"
#include "model/number_text.h"
#include "platform/cpus.h"
#include "platform/files.h"

namespace orvasta::cli {

namespace {

using import::quoted;

// The batch's own options.
enum class BatchOption { threads };

constexpr OptionEntry own_options[] = {
    {.name = "threads",
     .own_id = static_cast<int>(BatchOption::threads),
     .takes_value = true,
     .metavar = "N",
     .help = "cenários simulados em paralelo",
     .shown_default = "os núcleos da máquina"},
};

// What the command line asked for.
struct BatchSettings {
  BatchOptions options;
  std::optional<std::string_view> path;    // "-" for the standard input
  std::optional<std::string> output_path;  // --saida; none: the standard output
  int limits = 0;  // how many of --limite and --limite-acima-externo were given
};

// --threads, the one option of the batch's own.
std::optional<std::string> take_threads(BatchOptions& options, std::string_view value) {
  const auto threads = read_whole(value);
  if (!threads || *threads < 1 || *threads > 256) {
    return "Número de threads inválido: " + quoted(value) + " (de 1 a 256).";
  }
  options.threads = static_cast<unsigned>(*threads);
  return std::nullopt;
}

std::optional<std::string> take_option(BatchSettings& settings, const OptionEntry& entry,
                                       std::string_view value) {
  if (entry.id == OptionId::limit || entry.id == OptionId::limit_above_outdoor) {
    ++settings.limits;
    return take_limit(entry, value, settings.options.limit);
  }
  if (entry.id == OptionId::output) return take_output_path(value, settings.output_path);
  if (entry.id == OptionId::csv_output) return take_output_dialect(value, settings.options.output);
  return take_threads(settings.options, value);
}

// The scenario's own options are the batch's columns.
std::optional<std::string> refuse(const OptionEntry& entry, std::string_view typed) {
  for (std::size_t column = 0; column < input_column_count; ++column) {
    if (input_column_name(column) == entry.name) {
      return "A opção " + std::string(typed) + " não vale no lote; use a coluna " +
             std::string(entry.name) + ".";
    }
  }
  return std::nullopt;
}

// The exit status of a batch that ran, and the message of one that stopped.
int status_of(const BatchOutcome& outcome, const std::istream& in, Streams streams) {
  switch (outcome.status) {
    case BatchOutcome::Status::done:
      return outcome.failed_rows > 0 ? exit_refused : exit_ok;
    case BatchOutcome::Status::bad_header:
    case BatchOutcome::Status::bad_input:
      return failure(streams, outcome.message);
    case BatchOutcome::Status::read_failed:
      return failure(streams, read_failure_message(in));
    case BatchOutcome::Status::write_failed:
      return failure(streams, write_failure_text);
    case BatchOutcome::Status::out_of_memory:
      streams.err << "Erro: memória insuficiente; ";
      put_count(streams.err, outcome.rows, "linha gravada", "linhas gravadas");
      streams.err << ".\n";
      return exit_usage;
  }
  return exit_usage;
}

int run_batch_command(const Invocation& invocation) {
  const Streams streams = invocation.streams;
  BatchSettings settings;
  if (invocation.kernel) settings.options.kernel = *invocation.kernel;
  settings.options.threads = static_cast<unsigned>(platform::usable_cpus());
  const auto take = [&](const OptionEntry& entry, std::string_view value) {
    return take_option(settings, entry, value);
  };
  const auto take_operand = [&](std::string_view arg) -> std::optional<std::string> {
    if (settings.path) return unexpected_argument(arg);
    settings.path = arg;
    return std::nullopt;
  };
  if (const auto problem = parse_invocation(invocation, take, take_operand)) {
    return usage_error(streams, *problem);
  }
  if (settings.limits > 1) return usage_error(streams, both_limits);
  if (!settings.path) {
    return usage_error(streams, "Falta o arquivo do lote (ou - para a entrada padrão).");
  }
  settings.options.note = [&](std::string_view note) { streams.err << note << '\n'; };

  std::optional<InputBuffer> file_buffer;
  if (!open_input(*settings.path, file_buffer, streams)) return exit_usage;
  std::istream file_in(file_buffer ? &*file_buffer : nullptr);
  std::istream& in = file_buffer ? file_in : streams.in;
  // As cat does: a batch appended to its own input would read its rows back without end.
  std::vector<std::string> written;
  if (settings.output_path) written.push_back(*settings.output_path);
  if (writes_onto_input(in, written, !settings.output_path)) {
    return failure(streams, same_file_text);
  }
  if (!settings.output_path) {
    return status_of(run_batch(in, streams.out, settings.options), in, streams);
  }
  std::ostringstream to_file;
  const int status = status_of(run_batch(in, to_file, settings.options), in, streams);
  return write_output_file(*settings.output_path, std::move(to_file).str(), status, streams);
}

// "a, b e c".
std::string listed(std::span<const std::string_view> items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " e " : ", ";
    text += items[i];
  }
  return text;
}

std::string paragraph() {
  std::string text =
      "A primeira linha do lote nomeia as colunas, como as opções sem os dois traços: ";
  for (const Field field : all_fields) {
    text += field_table[field].option;
    text += ", ";
  }
  text += mode_name;
  text += " (acumulo ou dispersao) e ";
  text += ac_name;
  text +=
      " (sim ou nao); valem também os rótulos do formulário e do relatório (\"Número de "
      "ocupantes\", \"Volume (m³)\"), sem diferença de maiúsculas, acentos, espaços, hífens "
      "ou sublinhados. Coluna ausente ou célula vazia: o texto inicial do formulário; uma linha "
      "de células vazias é ignorada. Num arquivo com vírgula decimal, 1.500 é 1500 e 1.5 é "
      "recusado. A saída "
      "padrão recebe uma linha por linha do lote, na mesma ordem: as colunas de entrada, ";
  text += listed(result_column_names);
  text += '.';
  return text;
}

constexpr HelpSection sections[] = {{.title = "Lote:", .paragraph = paragraph}};

}  // namespace

extern const CommandEntry batch_command = {
    .word = "lote",
    .usage = "lote [OPÇÕES] ARQUIVO.csv",
    .summary = "simula um cenário por linha (- lê a entrada padrão)",
    .sections = sections,
    .own_options = own_options,
    .only_here = "para o lote",
    .refuse = refuse,
    .run = run_batch_command};

}  // namespace orvasta::cli
