#pragma once
// The command line's options, each described once: its name, whether it takes a value, the
// commands it is valid in, and its line in the help. One loop reads any command's arguments by
// them, and the help's rows are printed from them. Which options there are, and which commands,
// the command table says (cli/command_table.cpp).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/fields.h"

namespace orvasta::cli {

// A set of commands, by their places in the command table.
class CommandSet {
 public:
  static constexpr std::size_t most = 32;

  constexpr CommandSet() = default;
  constexpr CommandSet(std::initializer_list<std::size_t> commands) {
    for (const std::size_t command : commands) bits_ |= std::uint32_t{1} << command;
  }
  // The first `count` commands.
  static constexpr CommandSet first_commands(std::size_t count) {
    CommandSet set;
    set.bits_ = count >= most ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
    return set;
  }
  constexpr bool has(std::size_t command) const { return (bits_ >> command & 1) != 0; }
  // The first command in the set, in the table's order.
  constexpr std::size_t first() const { return static_cast<std::size_t>(std::countr_zero(bits_)); }

 private:
  std::uint32_t bits_ = 0;
};

// The options more than one command reads, or the program itself; a command's own options are
// `own`, told apart by the number the command gives them.
enum class OptionId : std::uint8_t {
  field,
  mode,
  ac,
  json,
  series,
  output,
  csv_output,
  limit,
  limit_above_outdoor,
  help,
  version,
  own
};

// Where the help lists an option: a command's part (see CommandEntry::sections), or, with
// `command` past the last command, the program's own options at its end.
struct HelpPlace {
  std::size_t command = 0;
  std::size_t part = 0;
};

struct OptionEntry {
  std::string_view name{};        // without its two dashes: --volume is "volume"
  std::string_view short_name{};  // a second spelling with its one dash ("-h"), if any
  OptionId id = OptionId::own;
  Field field{};   // for OptionId::field
  int own_id = 0;  // for OptionId::own: the number its command gives it
  bool takes_value = false;
  CommandSet scope{};          // the commands it is valid in; a command's own: that command
  HelpPlace place{};           // a command's own: the command's last part
  std::string_view metavar{};  // the word for the value in the help
  // The help's description; a field's is its form label. A line break continues it under
  // itself.
  std::string_view help{};
  // What the help shows between brackets as the default, where it is no field's text, the
  // mode's word or the limit.
  std::string_view shown_default{};
};

// The option an argument names: "--name", "--name=value" or the short spelling.
const OptionEntry* find_option(std::span<const OptionEntry> options, std::string_view arg);

// --help or --version, whichever stands first from `first` on, wherever it stands.
std::optional<OptionId> help_or_version(std::span<const OptionEntry> options,
                                        const std::vector<std::string_view>& args,
                                        std::size_t first);

// What an option's value, or an argument that is no option, does; a usage message (a sentence
// with its period, without the "Erro: " the caller puts before it) stops.
using TakeOption = std::function<std::optional<std::string>(const OptionEntry&, std::string_view)>;
using TakeOperand = std::function<std::optional<std::string>(std::string_view)>;
// The usage message of an option, as typed, given to a command it is not valid in.
using OutOfScope = std::string (*)(const OptionEntry&, std::string_view typed, std::size_t command);

// Reads `args` from `first` on for `command`: every option valid there and its value go to
// `take_option` (an empty value for a flag), every argument that is no option to
// `take_operand`. A value is the text after '=' or the next argument, whatever it looks like
// ("--ach -1"), unless that names an option. An option given twice, one out of its command, an
// unknown one, a flag with a value and a missing value give their usage message. --help and
// --version take nothing: help_or_version answers them first.
std::optional<std::string> parse_arguments(std::span<const OptionEntry> options,
                                           const std::vector<std::string_view>& args,
                                           std::size_t first, std::size_t command,
                                           OutOfScope out_of_scope, const TakeOption& take_option,
                                           const TakeOperand& take_operand);

// The help's rows of the options listed at `place`, each ending in a line break.
void append_help_rows(std::string& out, std::span<const OptionEntry> options, HelpPlace place);

// The greedy wrap of a paragraph at `width` characters (UTF-8 code points), every line
// starting with `indent`; no line break after the last line.
std::string wrap(std::string_view paragraph, std::size_t width, std::string_view indent);

std::size_t code_points(std::string_view text);

}  // namespace orvasta::cli
