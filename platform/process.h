#pragma once
// What a command-line program gets from its system: its arguments as UTF-8 texts and a console
// that shows UTF-8 output as such.

#include <string>
#include <vector>

namespace orvasta::platform {

// The program's arguments after its name, in UTF-8. Windows hands main() its arguments in the
// system's code page: there they are taken from the wide command line instead.
std::vector<std::string> arguments(int argc, char** argv);

// Makes a console window, where there is one, show the program's UTF-8 output as such. Output
// into files and pipes is bytes either way.
void use_utf8_console();

// Gives each of the standard input, output and error that was closed when the program started
// a stand-in that refuses every use, so that no file the program opens takes its number: a
// write meant for a closed output then fails, as it should, instead of landing in that file.
void guard_standard_streams();

}  // namespace orvasta::platform
