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

/// The commands that build variants: build, check (and preview).
void add_build_command(CLI::App &app, int &exit_code);
void add_check_command(CLI::App &app, int &exit_code);
void add_preview_command(CLI::App &app, int &exit_code);

/// `series show` and `sheets layout`: what a series store holds.
void add_series_commands(CLI::App &app, int &exit_code);

/// `varitask grade FILE.vtseries SCAN...`: scanned answer sheets graded into the store.
void add_grade_command(CLI::App &app, int &exit_code);
void add_results_command(CLI::App &app, int &exit_code);

} // namespace varitask::cli
