// orvasta-cli: the concentration model from the command line, for one scenario or a batch.
#include <iostream>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

int main(int argc, char** argv) {
  // The streams are never mixed with C stdio here; unsynchronised they are much faster.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return orvasta::cli::run_cli(args, {std::cin, std::cout, std::cerr});
}
