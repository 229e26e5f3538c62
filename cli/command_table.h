#pragma once
// orvasta-cli's commands and options, as the command table lists them.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/options.h"

namespace orvasta::cli {

// The commands, in the help's order.
std::span<const CommandEntry* const> command_table();

// Every option: those more than one command reads, then each command's own.
std::span<const OptionEntry> all_options();

// The command the arguments run: the one whose word comes first, or the single scenario.
std::size_t command_named(const std::vector<std::string_view>& args);

std::string help_text();

}  // namespace orvasta::cli
