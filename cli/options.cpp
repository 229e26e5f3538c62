/*
 * Parses command lines against a table of options and prints the help from the same table.
 * parse_arguments splits each argument, finds its entry, checks scope, repetition and value, and
 * hands the result to the caller's callbacks; the first problem comes back as a sentence and stops
 * the parsing. The help functions lay out rows and wrap paragraphs, counting code points when
 * wrapping.
 */
#include "cli/options.h"

#include <algorithm>

#include "cli/scenario_row.h"
#include "import/csv.h"
#include "import/text.h"
#include "model/number_text.h"

namespace orvasta::cli {

using import::append_double;

namespace {

// "--name=value" split at its first '='; any other argument is a name alone.
struct SplitArgument {
  std::string_view name;
  std::optional<std::string_view> value;
};

// "--de=a=b" gives the value "a=b", and "--de=" gives an empty value, which differs from none.
// "-h=1" stays whole.
SplitArgument split_argument(std::string_view arg) {
  const std::size_t equals = arg.find('=');
  if (arg.starts_with("--") && equals != std::string_view::npos) {
    return {arg.substr(0, equals), arg.substr(equals + 1)};
  }
  return {arg, std::nullopt};
}

}  // namespace

// The result points into options, which parse_arguments relies on to get the entry's index.
const OptionEntry* find_option(std::span<const OptionEntry> options, std::string_view arg) {
  const std::string_view name = split_argument(arg).name;
  for (const OptionEntry& entry : options) {
    if (name.starts_with("--") && name.substr(2) == entry.name) return &entry;
    if (!entry.short_name.empty() && name == entry.short_name) return &entry;
  }
  return nullptr;
}

std::optional<OptionId> help_or_version(std::span<const OptionEntry> options,
                                        const std::vector<std::string_view>& args,
                                        std::size_t first) {
  // The first of the two options found decides.
  for (std::size_t i = first; i < args.size(); ++i) {
    const OptionEntry* entry = find_option(options, args[i]);
    if (entry && (entry->id == OptionId::help || entry->id == OptionId::version)) return entry->id;
  }
  return std::nullopt;
}

std::optional<std::string> parse_arguments(std::span<const OptionEntry> options,
                                           const std::vector<std::string_view>& args,
                                           std::size_t first, std::size_t command,
                                           OutOfScope out_of_scope, const TakeOption& take_option,
                                           const TakeOperand& take_operand) {
  std::vector<bool> given(options.size());
  std::size_t next = first;
  while (next < args.size()) {
    const SplitArgument arg = split_argument(args[next++]);
    const OptionEntry* entry = find_option(options, arg.name);
    if (!entry) {
      // A lone "-" is an operand, since commands use it for the standard input.
      if (arg.name.starts_with('-') && arg.name != "-") {
        return "Opção desconhecida: " + import::shown(arg.name) + ".";
      }
      if (auto problem = take_operand(arg.name)) return problem;
      continue;
    }
    const std::string typed(arg.name);
    if (!entry->scope.has(command)) return out_of_scope(*entry, typed, command);
    // The index belongs to the entry, so an option's short and long forms count as the same one
    // when repeated.
    const auto at = static_cast<std::size_t>(entry - options.data());
    if (given[at]) return "Opção repetida: " + typed + ".";
    given[at] = true;
    std::string_view value;
    if (!entry->takes_value) {
      if (arg.value) return "A opção " + typed + " não leva valor.";
    } else if (arg.value) {
      value = *arg.value;
    } else if (next < args.size() && !find_option(options, args[next])) {
      // Only a known option is kept from being taken as the value: "-5" is consumed, while "--de
      // --ate" reports that --de lacks one.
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

std::string shown_default(const OptionEntry& entry) {
  switch (entry.id) {
    case OptionId::field:
      return std::string(field_table[entry.field].default_text);
    case OptionId::mode:
      return std::string(mode_word(SimulationMode::acumulo));
    case OptionId::limit: {
      // A default written in the entry wins over the model's limit.
      if (!entry.shown_default.empty()) return std::string(entry.shown_default);
      std::string text;
      append_double(text, default_limit_ppm);
      return text;
    }
    default:
      return std::string(entry.shown_default);
  }
}

// "  -h, --name VALUE" padded to the description's column, or on a line of its own.
std::string row_head(const OptionEntry& entry) {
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
  // The extra 1 keeps a space before the description: a head of 27 is padded to 28, and one of 28
  // gets its own line.
  if (head.size() + 1 > description_column) {
    head += '\n';
    head.append(description_column, ' ');
  } else {
    head.resize(description_column, ' ');
  }
  return head;
}

}  // namespace

void append_help_rows(std::string& out, std::span<const OptionEntry> options, HelpPlace place) {
  for (const OptionEntry& entry : options) {
    if (entry.place.command != place.command || entry.place.part != place.part) continue;
    out += row_head(entry);
    std::string_view help = entry.help;
    // Each line break in the help is followed by an indent to the description's column.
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

std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "CO₂" counts 3 and not 5.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::string wrap(std::string_view paragraph, std::size_t width, std::string_view indent) {
  std::string out(indent);
  std::size_t line_length = code_points(indent);
  bool line_empty = true;
  while (!paragraph.empty()) {
    const std::size_t space = paragraph.find(' ');
    const std::string_view word = paragraph.substr(0, space);
    paragraph.remove_prefix(space == std::string_view::npos ? paragraph.size() : space + 1);
    const std::size_t length = code_points(word);
    // With width 10 and 5 used, a word of 4 fits (5 + 1 + 4) and one of 5 breaks. A word longer
    // than the width stands on a line of its own, never split.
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

}  // namespace orvasta::cli
