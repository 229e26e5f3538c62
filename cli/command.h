#pragma once
// What a command of orvasta-cli is made of, and what every command's file shares: each command
// lives in a file of its own that defines its CommandEntry, and the command table
// (cli/command_table.cpp) lists them.

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/csv_output.h"
#include "cli/input_buffer.h"
#include "cli/options.h"
#include "cli/scenario_row.h"
#include "model/lanes.h"

namespace orvasta::cli {

// A command's arguments, and what the program found before running it.
struct Invocation {
  const std::vector<std::string_view>& args;
  std::size_t first = 0;    // the first argument after the command's word
  std::size_t command = 0;  // the command's place in the table
  Streams streams;
  std::optional<LaneKernel> kernel;  // the lanes' kernel ORVASTA_KERNEL forces, if any
};

// A part of the help: its title line, the rows of the options listed there, and a paragraph
// after them.
struct HelpSection {
  std::string_view title{};
  std::string (*paragraph)() = nullptr;
};

struct CommandEntry {
  std::string_view word{};     // empty for the single scenario: no command's word comes first
  std::string_view usage{};    // its line in the help's "Uso:", after the program's name
  std::string_view summary{};  // what it does, on that line
  std::span<const HelpSection> sections{};
  // Its own options, which no other command takes; the help lists them in its last part.
  std::span<const OptionEntry> own_options{};
  // How "A opção --x vale só ..." ends when an option valid only here is given elsewhere.
  std::string_view only_here{};
  // This command's own message for an option it does not take, or none for the usual one.
  std::optional<std::string> (*refuse)(const OptionEntry&, std::string_view typed) = nullptr;
  int (*run)(const Invocation&) = nullptr;
};

// Reads the invocation's arguments by the option table, as parse_arguments does.
std::optional<std::string> parse_invocation(const Invocation& invocation,
                                            const TakeOption& take_option,
                                            const TakeOperand& take_operand);

// A mistake in the options: "Erro: <message>", then the hint to --help; gives exit_usage.
int usage_error(Streams streams, std::string_view message);
// Anything else that stops the program with status 2: a whole "Erro: ..." line.
int failure(Streams streams, std::string_view message);

// "Argumento inesperado: "<arg>"."
std::string unexpected_argument(std::string_view arg);

inline constexpr std::string_view both_limits =
    "As opções --limite e --limite-acima-externo não cabem juntas.";

// What --limite or --limite-acima-externo sets; a usage message for a value that is no limit.
std::optional<std::string> take_limit(const OptionEntry& entry, std::string_view value,
                                      LimitRule& rule);

// What --saida-csv sets; a usage message for a word that names no dialect.
std::optional<std::string> take_output_dialect(std::string_view value, OutputDialect& dialect);

// What --saida sets: the file written in place of the standard output; "-" is the standard
// output itself.
std::optional<std::string> take_output_path(std::string_view value,
                                            std::optional<std::string>& path);

// Writes `text`, what the standard output would have had, in place of the file `path`
// (--saida), whole or not at all, once the command ended with its output: `status` 0 or 1 and
// some text. Gives the command's status, or exit_usage, the failure written, when the file could
// not be written.
int write_output_file(const std::string& path, std::string_view text, int status, Streams streams);

// "1 minuto", "60 minutos".
template <typename Count>
void put_count(std::ostream& out, Count count, std::string_view one, std::string_view many) {
  out << count << ' ' << (count == 1 ? one : many);
}

inline constexpr std::string_view same_file_text = "Erro: A entrada e a saída são o mesmo arquivo.";

// Whether a file a command is about to write is the file `in` reads, by the file's identity
// (a link or another spelling of its path is the same file): one at `paths`, or the standard
// output when `to_standard_output` and it is a regular file. Asked before anything is written:
// written to, the input would be lost, or read back without end.
bool writes_onto_input(const std::istream& in, std::span<const std::string> paths,
                       bool to_standard_output);

// Opens the file at `path` into `buffer`, unless it is "-", the standard input; false, the
// failure written, when it cannot be opened.
bool open_input(std::string_view path, std::optional<InputBuffer>& buffer, Streams streams);

}  // namespace orvasta::cli
