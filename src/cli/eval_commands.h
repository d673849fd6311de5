#pragma once

#include <CLI/CLI.hpp>

namespace varitask::cli {

/// Adds `eval` and its engines to the program's command line; `exit_code` receives the result
/// of the command that ran.
void add_eval_commands(CLI::App &app, int &exit_code);

// The engines' own eval commands, one file each.
void add_eval_engine(CLI::App &eval, int &exit_code);       // kv_ur
void add_eval_fractions(CLI::App &eval, int &exit_code);    // dr_ur
void add_eval_placeholders(CLI::App &eval, int &exit_code); // zalepa, text, fractions

} // namespace varitask::cli
