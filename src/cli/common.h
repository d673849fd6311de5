#pragma once

#include "core/random_stream.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>

#include <functional>
#include <string>
#include <vector>

namespace varitask::cli {

/// Options that every engine command shares: scripted draws and a seed for the random source.
struct DrawOptions {
    std::string draws; ///< "0.5,0.1,0.25"
    std::string seed;
};

void add_draw_options(CLI::App &command, DrawOptions &options);

/// The seed the options give, if any; refused when it is no whole number.
std::optional<std::uint64_t> seed_of(const DrawOptions &options);

/// The scripted draws the options give (empty without --draws); refused on a malformed list.
std::vector<double> script_of(const DrawOptions &options);

/// A stream from the options: seeded, scripted, or from the clock; refused on a malformed list
/// or seed.
RandomStream stream_of(const DrawOptions &options);

/// The whole text as a number, with "." as the point whatever the regional settings are; false
/// when it is not one.
bool read_number(const std::string &text, double &value);

/// A command-line argument (UTF-8) as windows-1251; refused when it has no such form.
std::string arg_text(const std::string &utf8, const std::string &what);

/// Runs a command's body: a refusal is printed to stderr and gives exit status 1.
int run_command(const std::function<void()> &body);

/// Flushes and closes standard output once a command has run: a write that failed on the way
/// (a full disk, a closed pipe) or at the end makes an error naming standard output, and an
/// exit status that is not 0. Returns the command's status, or 1 when it was 0 and a write failed.
int finish_standard_output(int exit_code);

/// Parses the command line; on a parse error prints CLI11's message (and, for an argument that
/// starts with "-" and is no option, that a file so named goes after "--") and returns false with
/// the exit status in `exit_code`.
bool parse_arguments(CLI::App &app, int argc, char **argv, int &exit_code);

/// Prints a windows-1251 text as one UTF-8 line.
void print_line(const std::string &cp1251);

} // namespace varitask::cli
