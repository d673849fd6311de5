#pragma once

#include <CLI/CLI.hpp>

namespace varitask::cli {

/// Adds `eval` and its engines to the program's command line; `exit_code` receives the result
/// of the command that ran.
void add_eval_commands(CLI::App &app, int &exit_code);

} // namespace varitask::cli
