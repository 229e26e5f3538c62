#pragma once
// The command line of orvasta-cli: one scenario from options, or a batch from a CSV file.

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace orvasta::cli {

inline constexpr int exit_ok = 0;
inline constexpr int exit_refused = 1;  // some scenario could not run
inline constexpr int exit_usage = 2;    // bad options, a bad header, or a failed read or write

struct Streams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// "Erro: Não foi possível <verb> "path": <reason>."
std::string file_failure(std::string_view verb, std::string_view path,
                         const platform::Error& error);

// Flushes the output and gives whether everything written to it got there; says so if not.
bool output_written(Streams streams);

// Runs the program on its arguments (without the program's name) and gives its exit status.
int run_cli(const std::vector<std::string_view>& args, Streams streams);

}  // namespace orvasta::cli
