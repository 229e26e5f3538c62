#pragma once
// The command line's options, each described once: its name, whether it takes a value, where
// it is valid, and its line in the help. One loop reads the arguments of either command by
// this table, and the help is printed from it.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/fields.h"

namespace orvasta::cli {

enum class OptionId {
  field,
  mode,
  ac,
  json,
  series,
  limit,
  limit_above_outdoor,
  threads,
  csv_output,
  fit_method,
  fit_generation,
  from,
  to,
  time_column,
  co2_column,
  date_format,
  help,
  version
};

// The command an option is valid in: one scenario, the batch, both of them, or the fit (ajuste),
// which also takes the options marked `fit`.
enum class Scope { single, batch, both, fit };

// The help's parts, in order.
enum class Section { scenario, single_output, batch, fit, general };

struct OptionEntry {
  std::string_view name{};        // without its two dashes: --volume is "volume"
  std::string_view short_name{};  // a second spelling with its one dash ("-h"), if any
  OptionId id = OptionId::field;
  Field field{};  // for OptionId::field
  bool takes_value = false;
  Scope scope = Scope::both;
  bool fit = false;  // valid in the fit too, whatever its scope
  Section section = Section::general;
  std::string_view metavar{};  // the word for the value in the help
  // The help's description; a field's is its form label. A line break continues it under
  // itself.
  std::string_view help{};
  // What the help shows between brackets as the default, where it is no field's text, the
  // mode's word or the limit.
  std::string_view shown_default{};
};

inline constexpr std::size_t option_count = field_count + 17;
extern const std::array<OptionEntry, option_count> options;

// The option an argument names: "--name", "--name=value" or the short spelling.
const OptionEntry* find_option(std::string_view arg);

// --help or --version, whichever stands first from `first` on, wherever it stands.
std::optional<OptionId> help_or_version(const std::vector<std::string_view>& args,
                                        std::size_t first);

// What an option's value, or an argument that is no option, does; a usage message (a sentence
// with its period, without the "Erro: " the caller puts before it) stops.
using TakeOption = std::function<std::optional<std::string>(const OptionEntry&, std::string_view)>;
using TakeOperand = std::function<std::optional<std::string>(std::string_view)>;

// Reads `args` from `first` on for `command`: every option valid there and its value go to
// `take_option` (an empty value for a flag), every argument that is no option to
// `take_operand`. A value is the text after '=' or the next argument, whatever it looks like
// ("--ach -1"), unless that names an option. An option given twice, one out of its command, an
// unknown one, a flag with a value and a missing value give their usage message. --help and
// --version take nothing: help_or_version answers them first.
std::optional<std::string> parse_arguments(const std::vector<std::string_view>& args,
                                           std::size_t first, Scope command,
                                           const TakeOption& take_option,
                                           const TakeOperand& take_operand);

std::string help_text();

}  // namespace orvasta::cli
