#include "cli/command_table.h"

#include <algorithm>
#include <array>

#include "cli/scenario_row.h"

namespace orvasta::cli {

// The command table. To add a command: write its file (cli/<name>_command.cpp) defining its
// CommandEntry (its word, its line in the help's "Uso:", its parts of the help, its own options
// and the function that runs it); name it in Command and in `commands` below, in the same
// place; and add it to the scope of each shared option below that it takes.
enum Command : std::size_t { single, batch, fit, day, command_count };

extern const CommandEntry single_command;
extern const CommandEntry batch_command;
extern const CommandEntry fit_command;
extern const CommandEntry day_command;

namespace {

constexpr auto commands = std::to_array<const CommandEntry*>(
    {&single_command, &batch_command, &fit_command, &day_command});
static_assert(commands.size() == command_count, "each command has its row, in Command's order");

constexpr CommandSet every_command = CommandSet::first_commands(command_count);
// The single scenario's parts of the help: the scenario, then its output.
constexpr HelpPlace scenario_part{Command::single, 0};
constexpr HelpPlace single_output_part{Command::single, 1};
// The batch's part of the help.
constexpr HelpPlace batch_part{Command::batch, 0};
// The program's own options, at the help's end.
constexpr HelpPlace general_part{command_count, 0};

// The room's facts a fit can use.
constexpr bool fits(Field field) {
  return field == Field::volume || field == Field::occupants || field == Field::co2_rate ||
         field == Field::co2_external;
}

// The commands a field's option is valid in: the day takes every one but the duration, which
// its schedule gives.
CommandSet scope_of(Field field) {
  if (field == Field::duration) return {single};
  return fits(field) ? CommandSet{single, fit, day} : CommandSet{single, day};
}

// The options more than one command reads but the fields', and the program's own, in the
// help's order.
constexpr auto shared_rows = std::to_array<OptionEntry>({
    {.name = mode_name,
     .id = OptionId::mode,
     .takes_value = true,
     .scope = {single, day},
     .place = scenario_part,
     .metavar = "MODO",
     .help = "acumulo ou dispersao"},
    {.name = ac_name,
     .id = OptionId::ac,
     .scope = {single, day},
     .place = scenario_part,
     .help = "ar-condicionado ligado"},
    {.name = "json",
     .id = OptionId::json,
     .scope = {single, fit, day},
     .place = single_output_part,
     .help = "o resumo em um objeto JSON, com as colunas do lote"},
    {.name = "serie",
     .id = OptionId::series,
     .takes_value = true,
     .scope = {single, fit, day},
     .place = single_output_part,
     .metavar = "ARQUIVO",
     .help = "a série minuto a minuto em CSV (minuto,co2_ppm);\n"
             "- escreve só a série na saída padrão"},
    // Shown once, among the single scenario's output, as the manual page has it.
    {.name = "limite",
     .id = OptionId::limit,
     .takes_value = true,
     .scope = {single, batch, day},
     .place = single_output_part,
     .metavar = "PPM",
     .help = "o limite de minutos_ate_limite e, em dia, dos minutos acima\n"
             "do limite",
     .shown_default = "1000; em dia, co2-externo + 700"},
    {.name = "limite-acima-externo",
     .id = OptionId::limit_above_outdoor,
     .takes_value = true,
     .scope = {single, batch, day},
     .place = single_output_part,
     .metavar = "PPM",
     .help = "o limite de minutos_ate_limite a PPM acima do co2-externo de cada\n"
             "cenário (700 pela ABNT NBR 17037:2023), na coluna limite_ppm,\n"
             "em lugar do limite fixo; em dia, a PPM acima do co2-externo\n"
             "de cada trecho",
     .shown_default = "em dia, 700"},
    // Listed with the batch's options; the fit's part of the help names it.
    {.name = "saida",
     .id = OptionId::output,
     .takes_value = true,
     .scope = {batch, fit, day},
     .place = batch_part,
     .metavar = "ARQUIVO",
     .help = "o que iria à saída padrão, gravado inteiro no ARQUIVO\n"
             "(nunca sobre a entrada); no Windows PowerShell 5.1, use-a\n"
             "em lugar de >"},
    // Every CSV the program writes: listed with the program's own options, after the text on
    // the dialects.
    {.name = "saida-csv",
     .id = OptionId::csv_output,
     .takes_value = true,
     .scope = every_command,
     .place = general_part,
     .metavar = "SEPARADOR",
     .help = "virgula (e ponto decimal) ou ponto-e-virgula (e vírgula\n"
             "decimal, depois da marca de ordem de bytes) em todo CSV\n"
             "gravado",
     .shown_default = "no lote, o da entrada; fora dele, virgula"},
    {.name = "help",
     .short_name = "-h",
     .id = OptionId::help,
     .scope = every_command,
     .place = general_part,
     .help = "mostra esta ajuda"},
    {.name = "version",
     .id = OptionId::version,
     .scope = every_command,
     .place = general_part,
     .help = "mostra a versão"},
});

// The options more than one command reads, and the program's own, in the help's order: the
// fields' first.
std::vector<OptionEntry> shared_options() {
  std::vector<OptionEntry> table;
  for (const Field field : all_fields) {
    table.push_back({.name = field_table[field].option,
                     .id = OptionId::field,
                     .field = field,
                     .takes_value = true,
                     .scope = scope_of(field),
                     .place = scenario_part,
                     .metavar = field_table[field].metavar,
                     .help = label_of(field)});
  }
  table.insert(table.end(), shared_rows.begin(), shared_rows.end());
  return table;
}

std::vector<OptionEntry> every_option() {
  std::vector<OptionEntry> table = shared_options();
  for (std::size_t command = 0; command < command_count; ++command) {
    for (OptionEntry entry : commands[command]->own_options) {
      entry.scope = {command};
      entry.place = {command, commands[command]->sections.size() - 1};
      table.push_back(entry);
    }
  }
  return table;
}

std::string out_of_scope(const OptionEntry& entry, std::string_view typed, std::size_t command) {
  if (const auto refuse = commands[command]->refuse) {
    if (auto message = refuse(entry, typed)) return std::move(*message);
  }
  return "A opção " + std::string(typed) + " vale só " +
         std::string(commands[entry.scope.first()]->only_here) + ".";
}

constexpr std::string_view closing_text =
    "\n"
    "O lote acha o separador na linha do cabeçalho (vírgula, ponto e vírgula ou tabulação)\n"
    "e lê a vírgula decimal onde ela não pode ser separador: com ponto e vírgula ou\n"
    "tabulação, e entre aspas com vírgula; uma primeira linha sep=X dá o separador. Lê\n"
    "UTF-8 (pulando a marca de ordem de bytes), UTF-16 com a marca, com um aviso, ou\n"
    "Windows-1252, com um aviso, quando o início do arquivo não é UTF-8. Os nomes do\n"
    "cabeçalho valem sem diferença de maiúsculas, acentos ou espaços nas pontas. A saída\n"
    "segue o dialeto da entrada (ponto e vírgula e vírgula decimal quando ela os usa), em\n"
    "UTF-8, com a marca de ordem de bytes quando a entrada tinha uma ou era Windows-1252.\n"
    "Fora disso, os arquivos CSV usam vírgula como separador e ponto como separador decimal,\n"
    "qualquer que seja o idioma (locale) do sistema. --saida-csv escolhe um dos dois para\n"
    "todo CSV gravado; com ponto-e-virgula, o arquivo começa pela marca de ordem de bytes,\n"
    "para que uma planilha leia os acentos.\n"
    "\n"
    "Estado de saída: 0 tudo certo; 1 algum cenário não pôde ser simulado (no ajuste: o\n"
    "ajuste não pôde ser feito); 2 erro de uso, de cabeçalho, de leitura ou de escrita.\n"
    "\n";

// "Uso:" and a line for each command, their summaries in one column.
std::string usage_text() {
  constexpr std::string_view program = "  orvasta-cli ";
  std::size_t widest = 0;
  for (const CommandEntry* command : commands) {
    widest = std::max(widest, code_points(command->usage));
  }
  std::string text = "Uso:\n";
  for (const CommandEntry* command : commands) {
    text += program;
    text += command->usage;
    text.append(widest - code_points(command->usage) + 2, ' ');
    text += command->summary;
    text += '\n';
  }
  return text;
}

}  // namespace

std::span<const CommandEntry* const> command_table() { return commands; }

std::span<const OptionEntry> all_options() {
  static const std::vector<OptionEntry> table = every_option();
  return table;
}

std::size_t command_named(const std::vector<std::string_view>& args) {
  if (args.empty()) return Command::single;
  for (std::size_t command = 0; command < command_count; ++command) {
    if (!commands[command]->word.empty() && args.front() == commands[command]->word) {
      return command;
    }
  }
  return Command::single;
}

std::optional<std::string> parse_invocation(const Invocation& invocation,
                                            const TakeOption& take_option,
                                            const TakeOperand& take_operand) {
  return parse_arguments(all_options(), invocation.args, invocation.first, invocation.command,
                         out_of_scope, take_option, take_operand);
}

std::string help_text() {
  std::string text = usage_text();
  for (std::size_t command = 0; command < command_count; ++command) {
    const std::span<const HelpSection> sections = commands[command]->sections;
    for (std::size_t part = 0; part < sections.size(); ++part) {
      text += '\n';
      text += sections[part].title;
      text += '\n';
      append_help_rows(text, all_options(), {command, part});
      if (sections[part].paragraph) {
        text += '\n';
        text += wrap(sections[part].paragraph(), 86, "  ");
        text += '\n';
      }
    }
  }
  text += closing_text;
  append_help_rows(text, all_options(), general_part);
  return text;
}

}  // namespace orvasta::cli
