// orvasta-cli: the concentration model from the command line, for one scenario or a batch.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/input_buffer.h"
#include "cli/messages.h"
#include "import/text.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/threads.h"

int main(int argc, char** argv) {
  orvasta::platform::guard_standard_streams();
  // Two heaps are plenty for a batch's threads, whose rows allocate little; one per thread
  // would reserve 64 MiB of address space each.
  orvasta::platform::bound_thread_heaps(2);
  // The streams are never mixed with C stdio here; unsynchronised they are much faster.
  std::ios::sync_with_stdio(false);
  const orvasta::platform::ConsoleOutput console;
  int status = orvasta::cli::exit_usage;
  try {
    const std::vector<std::string> texts = orvasta::platform::arguments(argc, argv);
    const std::vector<std::string_view> args(texts.begin(), texts.end());
    // The standard input in binary, with the reason a read fails.
    orvasta::cli::InputBuffer input(orvasta::platform::InputFile::standard_input());
    std::istream in(&input);
    status = orvasta::cli::run_cli(args, {in, std::cout, std::cerr});
  } catch (const std::bad_alloc&) {
    std::cerr << "Erro: memória insuficiente.\n";
    return orvasta::cli::exit_usage;
  }
  // run_cli reported any write that failed; the close may still report one.
  if (std::cout && !orvasta::platform::close_standard_output()) {
    std::cerr << orvasta::cli::write_failure_text << '\n';
    return orvasta::cli::exit_usage;
  }
  return status;
}
