#include "cli/options.h"

#include <algorithm>

#include "cli/messages.h"
#include "cli/scenario_row.h"
#include "import/csv.h"
#include "import/text.h"

namespace orvasta::cli {

using namespace orvasta::import;

const std::array<OptionEntry, option_count> options = [] {
  std::array<OptionEntry, option_count> table{};
  std::size_t at = 0;
  // The room's facts a fit can use.
  const auto fits = [](Field field) {
    return field == Field::volume || field == Field::occupants || field == Field::co2_rate ||
           field == Field::co2_external;
  };
  for (const Field field : all_fields) {
    table[at++] = {.name = field_table[field].option,
                   .id = OptionId::field,
                   .field = field,
                   .takes_value = true,
                   .scope = Scope::single,
                   .fit = fits(field),
                   .section = Section::scenario,
                   .metavar = field_table[field].metavar,
                   .help = label_of(field)};
  }
  table[at++] = {.name = mode_name,
                 .id = OptionId::mode,
                 .takes_value = true,
                 .scope = Scope::single,
                 .section = Section::scenario,
                 .metavar = "MODO",
                 .help = "acumulo ou dispersao"};
  table[at++] = {.name = ac_name,
                 .id = OptionId::ac,
                 .scope = Scope::single,
                 .section = Section::scenario,
                 .help = "ar-condicionado ligado"};
  table[at++] = {.name = "json",
                 .id = OptionId::json,
                 .scope = Scope::single,
                 .fit = true,
                 .section = Section::single_output,
                 .help = "o resumo em um objeto JSON, com as colunas do lote"};
  table[at++] = {.name = "serie",
                 .id = OptionId::series,
                 .takes_value = true,
                 .scope = Scope::single,
                 .fit = true,
                 .section = Section::single_output,
                 .metavar = "ARQUIVO",
                 .help =
                     "a série minuto a minuto em CSV (minuto,co2_ppm);\n"
                     "- escreve só a série na saída padrão"};
  // Shown once, among the single scenario's output, as the manual page has it.
  table[at++] = {.name = "limite",
                 .id = OptionId::limit,
                 .takes_value = true,
                 .scope = Scope::both,
                 .section = Section::single_output,
                 .metavar = "PPM",
                 .help = "o limite de minutos_ate_limite"};
  table[at++] = {.name = "limite-acima-externo",
                 .id = OptionId::limit_above_outdoor,
                 .takes_value = true,
                 .scope = Scope::both,
                 .section = Section::single_output,
                 .metavar = "PPM",
                 .help =
                     "o limite de minutos_ate_limite a PPM acima do co2-externo de cada\n"
                     "cenário (700 pela ABNT NBR 17037:2023), na coluna limite_ppm,\n"
                     "em lugar do limite fixo"};
  table[at++] = {.name = "threads",
                 .id = OptionId::threads,
                 .takes_value = true,
                 .scope = Scope::batch,
                 .section = Section::batch,
                 .metavar = "N",
                 .help = "cenários simulados em paralelo",
                 .shown_default = "os núcleos da máquina"};
  table[at++] = {.name = "saida-csv",
                 .id = OptionId::csv_output,
                 .takes_value = true,
                 .scope = Scope::batch,
                 .section = Section::batch,
                 .metavar = "SEPARADOR",
                 .help =
                     "virgula (e ponto decimal) ou ponto-e-virgula (e vírgula\n"
                     "decimal) na saída",
                 .shown_default = "o da entrada"};
  table[at++] = {.name = "metodo",
                 .id = OptionId::fit_method,
                 .takes_value = true,
                 .scope = Scope::fit,
                 .section = Section::fit,
                 .metavar = "METODO",
                 .help = "decaimento, balanco ou estacionario",
                 .shown_default = "decaimento"};
  table[at++] = {.name = "ajustar-geracao",
                 .id = OptionId::fit_generation,
                 .scope = Scope::fit,
                 .section = Section::fit,
                 .help = "no balanco, ajusta também a geração de CO₂"};
  table[at++] = {.name = "de",
                 .id = OptionId::from,
                 .takes_value = true,
                 .scope = Scope::fit,
                 .section = Section::fit,
                 .metavar = "HORA",
                 .help = "início da janela: um horário do dia, HH:MM[:SS],\nou AAAA-MM-DD HH:MM:SS",
                 .shown_default = "o início do arquivo"};
  table[at++] = {.name = "ate",
                 .id = OptionId::to,
                 .takes_value = true,
                 .scope = Scope::fit,
                 .section = Section::fit,
                 .metavar = "HORA",
                 .help = "fim da janela, como --de",
                 .shown_default = "o fim do arquivo"};
  table[at++] = {.name = "coluna-tempo",
                 .id = OptionId::time_column,
                 .takes_value = true,
                 .scope = Scope::fit,
                 .section = Section::fit,
                 .metavar = "COLUNA",
                 .help = "a coluna do horário, pelo nome ou pelo número\n(de 1)",
                 .shown_default = "achada pelo nome"};
  table[at++] = {.name = "coluna-co2",
                 .id = OptionId::co2_column,
                 .takes_value = true,
                 .scope = Scope::fit,
                 .section = Section::fit,
                 .metavar = "COLUNA",
                 .help = "a coluna do CO₂ (ppm), como --coluna-tempo",
                 .shown_default = "achada pelo nome"};
  table[at++] = {.name = "formato-data",
                 .id = OptionId::date_format,
                 .takes_value = true,
                 .scope = Scope::fit,
                 .section = Section::fit,
                 .metavar = "FORMATO",
                 .help =
                     "o horário como strftime: %d %m %Y %y %H %I %M %S %p %f %s\n"
                     "(\"%d.%m.%Y %H:%M\"); sem ele, ISO, dd/mm/aaaa H:mm:ss ou\n"
                     "mm/dd/aaaa h:mm:ss AM/PM"};
  table[at++] = {.name = "help",
                 .short_name = "-h",
                 .id = OptionId::help,
                 .section = Section::general,
                 .help = "mostra esta ajuda"};
  table[at++] = {.name = "version",
                 .id = OptionId::version,
                 .section = Section::general,
                 .help = "mostra a versão"};
  return table;
}();

namespace {

// "--name=value" split at its first '='; any other argument is a name alone.
struct SplitArgument {
  std::string_view name;
  std::optional<std::string_view> value;
};

SplitArgument split_argument(std::string_view arg) {
  const std::size_t equals = arg.find('=');
  if (arg.starts_with("--") && equals != std::string_view::npos) {
    return {arg.substr(0, equals), arg.substr(equals + 1)};
  }
  return {arg, std::nullopt};
}

bool valid_in(const OptionEntry& entry, Scope command) {
  if (command == Scope::fit) return entry.scope == Scope::fit || entry.fit;
  return entry.scope == command || entry.scope == Scope::both;
}

// The usage message of an option given to the command it is not valid in, as `typed`.
std::string out_of_scope_message(const OptionEntry& entry, const std::string& typed,
                                 Scope command) {
  if (command == Scope::fit) return "A opção " + typed + " não vale em ajuste.";
  if (entry.scope == Scope::fit) return "A opção " + typed + " vale só para ajuste.";
  if (entry.scope == Scope::batch) return "A opção " + typed + " vale só para o lote.";
  // The scenario's own options are the batch's columns.
  if (entry.section == Section::scenario) {
    return "A opção " + typed + " não vale no lote; use a coluna " + std::string(entry.name) + ".";
  }
  return "A opção " + typed + " vale só para um cenário.";
}

}  // namespace

const OptionEntry* find_option(std::string_view arg) {
  const std::string_view name = split_argument(arg).name;
  for (const OptionEntry& entry : options) {
    if (name.starts_with("--") && name.substr(2) == entry.name) return &entry;
    if (!entry.short_name.empty() && name == entry.short_name) return &entry;
  }
  return nullptr;
}

std::optional<OptionId> help_or_version(const std::vector<std::string_view>& args,
                                        std::size_t first) {
  for (std::size_t i = first; i < args.size(); ++i) {
    const OptionEntry* entry = find_option(args[i]);
    if (entry && (entry->id == OptionId::help || entry->id == OptionId::version)) return entry->id;
  }
  return std::nullopt;
}

std::optional<std::string> parse_arguments(const std::vector<std::string_view>& args,
                                           std::size_t first, Scope command,
                                           const TakeOption& take_option,
                                           const TakeOperand& take_operand) {
  std::array<bool, option_count> given{};
  std::size_t next = first;
  while (next < args.size()) {
    const SplitArgument arg = split_argument(args[next++]);
    const OptionEntry* entry = find_option(arg.name);
    if (!entry) {
      if (arg.name.starts_with('-') && arg.name != "-") {
        return "Opção desconhecida: " + shown(arg.name) + ".";
      }
      if (auto problem = take_operand(arg.name)) return problem;
      continue;
    }
    const std::string typed(arg.name);
    if (!valid_in(*entry, command)) return out_of_scope_message(*entry, typed, command);
    bool& seen = given[static_cast<std::size_t>(entry - options.data())];
    if (seen) return "Opção repetida: " + typed + ".";
    seen = true;
    std::string_view value;
    if (!entry->takes_value) {
      if (arg.value) return "A opção " + typed + " não leva valor.";
    } else if (arg.value) {
      value = *arg.value;
    } else if (next < args.size() && !find_option(args[next])) {
      value = args[next++];
    } else {
      return "Falta o valor de " + typed + ".";
    }
    if (auto problem = take_option(*entry, value)) return problem;
  }
  return std::nullopt;
}

namespace {

// The help's column of descriptions: two spaces, then the option in 26.
constexpr std::size_t description_column = 28;

std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::string shown_default(const OptionEntry& entry) {
  switch (entry.id) {
    case OptionId::field:
      return std::string(field_table[entry.field].default_text);
    case OptionId::mode:
      return std::string(mode_word(SimulationMode::acumulo));
    case OptionId::limit: {
      std::string text;
      append_double(text, default_limit_ppm);
      return text;
    }
    default:
      return std::string(entry.shown_default);
  }
}

void append_rows(std::string& out, Section section) {
  for (const OptionEntry& entry : options) {
    if (entry.section != section) continue;
    std::string head = "  ";
    if (!entry.short_name.empty()) {
      head += entry.short_name;
      head += ", ";
    }
    head += "--";
    head += entry.name;
    if (!entry.metavar.empty()) {
      head += ' ';
      head += entry.metavar;
    }
    // A head too long for its column has its description on the next line.
    if (head.size() + 1 > description_column) {
      head += '\n';
      head.append(description_column, ' ');
    } else {
      head.resize(description_column, ' ');
    }
    out += head;
    std::string_view help = entry.help;
    for (std::size_t line_break; (line_break = help.find('\n')) != std::string_view::npos;) {
      out += help.substr(0, line_break);
      out += '\n';
      out.append(description_column, ' ');
      help.remove_prefix(line_break + 1);
    }
    out += help;
    if (const std::string shown = shown_default(entry); !shown.empty()) {
      out += " [";
      out += shown;
      out += ']';
    }
    out += '\n';
  }
}

// "a, b e c".
std::string listed(const std::vector<std::string_view>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " e " : ", ";
    text += items[i];
  }
  return text;
}

std::string batch_paragraph() {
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
      " (sim ou nao). Coluna ausente ou célula vazia: o texto inicial do formulário. A saída "
      "padrão recebe uma linha por linha do lote, na mesma ordem: as colunas de entrada, ";
  text += listed({result_column_names.begin(), result_column_names.end()});
  text += '.';
  return text;
}

constexpr std::string_view fit_paragraph =
    "Valem também --ocupantes e --volume (sem valor inicial: o balanco pede os dois, salvo com "
    "--ajustar-geracao, e o estacionario pede --ocupantes), --taxa-co2, --co2-externo (um "
    "número, ou auto: a menor média de 60 minutos do arquivo), --json e --serie ARQUIVO "
    "(horario,medido_ppm,modelado_ppm na janela). Sem --de e --ate, o decaimento toma a queda "
    "mais longa da mediana de 5 minutos acima do CO₂ externo + 50 ppm, e os outros métodos o "
    "arquivo inteiro. A saída dá λ em trocas/h com o intervalo de 95 %, o R², o ACH base para "
    "a janela do programa, 60·(1 − e^(−λ/60)), o ar externo por pessoa quando se sabem os "
    "ocupantes, e um aviso para cada hipótese que falha.";

// The greedy wrap of a paragraph at `width` characters (UTF-8 code points), every line
// starting with `indent`; no line break after the last line.
std::string wrap(std::string_view paragraph, std::size_t width, std::string_view indent) {
  std::string out(indent);
  std::size_t line_length = code_points(indent);
  bool line_empty = true;
  while (!paragraph.empty()) {
    const std::size_t space = paragraph.find(' ');
    const std::string_view word = paragraph.substr(0, space);
    paragraph.remove_prefix(space == std::string_view::npos ? paragraph.size() : space + 1);
    const std::size_t length = code_points(word);
    if (!line_empty && line_length + 1 + length > width) {
      out += '\n';
      out += indent;
      line_length = code_points(indent);
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++line_length;
    }
    out += word;
    line_length += length;
    line_empty = false;
  }
  return out;
}

}  // namespace

std::string help_text() {
  std::string text =
      "Uso:\n"
      "  orvasta-cli [OPÇÕES]                   simula um cenário\n"
      "  orvasta-cli lote [OPÇÕES] ARQUIVO.csv  simula um cenário por linha (- lê a entrada "
      "padrão)\n"
      "  orvasta-cli ajuste [OPÇÕES] ARQUIVO    ajusta a ventilação de uma sala ao registro de "
      "CO₂\n"
      "\n"
      "Cenário (cada texto é lido como no formulário; sem a opção, vale o texto inicial dele):\n";
  append_rows(text, Section::scenario);
  text += "\nSaída de um cenário (sem opção: o texto de resultados do formulário):\n";
  append_rows(text, Section::single_output);
  text += "\nLote:\n";
  append_rows(text, Section::batch);
  text += '\n';
  text += wrap(batch_paragraph(), 86, "  ");
  text += "\n\nAjuste (ARQUIVO: a exportação de um registrador de CO₂; - lê a entrada padrão):\n";
  append_rows(text, Section::fit);
  text += '\n';
  text += wrap(fit_paragraph, 86, "  ");
  text +=
      "\n\n"
      "O lote acha o separador na linha do cabeçalho (vírgula, ponto e vírgula ou tabulação)\n"
      "e lê a vírgula decimal onde ela não pode ser separador: com ponto e vírgula ou\n"
      "tabulação, e entre aspas com vírgula. Lê UTF-8 (pulando a marca de ordem de bytes),\n"
      "ou Windows-1252, com um aviso, quando o início do arquivo não é UTF-8. Os nomes do\n"
      "cabeçalho valem sem diferença de maiúsculas, acentos ou espaços nas pontas. A saída\n"
      "segue o dialeto da entrada (ponto e vírgula e vírgula decimal quando ela os usa), em\n"
      "UTF-8, com a marca de ordem de bytes quando a entrada tinha uma ou era Windows-1252.\n"
      "Fora disso, os arquivos CSV usam vírgula como separador e ponto como separador decimal,\n"
      "qualquer que seja o idioma (locale) do sistema.\n"
      "\n"
      "Estado de saída: 0 tudo certo; 1 algum cenário não pôde ser simulado (no ajuste: o\n"
      "ajuste não pôde ser feito); 2 erro de uso, de cabeçalho, de leitura ou de escrita.\n"
      "\n";
  append_rows(text, Section::general);
  return text;
}

}  // namespace orvasta::cli
