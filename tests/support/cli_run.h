#pragma once
// orvasta-cli run in this process: its arguments, standard input as a string, and what it
// wrote to standard output and standard error.
#include <QStringList>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace orvasta::testing {

struct Run {
  int status = -1;
  std::string out;
  std::string err;
};

inline Run run_args(const QStringList& args, const std::string& input = {}) {
  std::vector<std::string> owned;
  for (const QString& arg : args) owned.push_back(arg.toStdString());
  const std::vector<std::string_view> views(owned.begin(), owned.end());
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  Run run;
  run.status = cli::run_cli(views, {in, out, err});
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace orvasta::testing
