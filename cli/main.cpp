// orvasta-cli: the concentration model from the command line, for one scenario or a batch.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  // The streams are never mixed with C stdio here; unsynchronised they are much faster.
  std::ios::sync_with_stdio(false);
  orvasta::platform::use_utf8_console();
  const std::vector<std::string> texts = orvasta::platform::arguments(argc, argv);
  const std::vector<std::string_view> args(texts.begin(), texts.end());
  return orvasta::cli::run_cli(args, {std::cin, std::cout, std::cerr});
}
