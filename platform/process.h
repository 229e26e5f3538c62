#pragma once
// What a command-line program gets from its system: its arguments as UTF-8 texts and a console
// that shows UTF-8 output as such.

#include <memory>
#include <string>
#include <vector>

namespace orvasta::platform {

// The program's arguments after its name, in UTF-8. Windows hands main() its arguments in the
// system's code page: there they are taken from the wide command line instead.
std::vector<std::string> arguments(int argc, char** argv);

// While it lives, std::cout and std::cerr show the program's UTF-8 output as such in a console
// window: on Windows, each of them that is a console writes into it as UTF-16 text, which shows
// right whatever the console's code page; the code pages stay as the user set them, for the
// programs that run after this one. Output into files and pipes is UTF-8 bytes either way.
class ConsoleOutput {
 public:
  ConsoleOutput();
  ~ConsoleOutput();
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

 private:
  struct Streams;
  std::unique_ptr<Streams> streams_;
};

// Gives each of the standard input, output and error that was closed when the program started
// a stand-in that refuses every use, so that no file the program opens takes its number: a
// write meant for a closed output then fails, as it should, instead of landing in that file.
void guard_standard_streams();

}  // namespace orvasta::platform
