#pragma once

#include <CLI/CLI.hpp>

namespace varitask::cli {

/// The commands that build variants, each in a file of its name: build (build_command.cpp),
/// check (check_command.cpp), preview (preview_command.cpp).
void add_build_command(CLI::App &app, int &exit_code);
void add_check_command(CLI::App &app, int &exit_code);
void add_preview_command(CLI::App &app, int &exit_code);

/// `series show` and `sheets layout`: what a series store holds (series_command.cpp).
void add_series_commands(CLI::App &app, int &exit_code);

/// `varitask grade FILE.vtseries SCAN...`: scanned answer sheets graded into the store
/// (grade_command.cpp, built into the grading module).
void add_grade_command(CLI::App &app, int &exit_code);

/// What `varitask --help` says of the grade command.
inline constexpr const char *grade_command_summary =
    "read scanned answer sheets into the series store, grade them and write the grade tables";

/// The grade command as the program has it: the grading module is loaded when it runs, and
/// parses the command's words itself (grading_on_demand.cpp).
void add_grade_command_on_demand(CLI::App &app, int &exit_code);

} // namespace varitask::cli
