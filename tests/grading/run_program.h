#pragma once
// The program itself run from a test: its exit status and stdout, stderr to a file.

#include "../exports/tools.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace varitask::testing {

struct Outcome {
    int status = -1;
    std::string out;
};

/// Runs the program with the arguments; stdout captured, stderr to a file beside.
inline Outcome run(const std::vector<std::string> &args, const std::filesystem::path &err) {
    std::string command = std::string("'") + VARITASK_PROGRAM + "'";
    for (const std::string &a : args)
        command += " '" + a + "'";
    command += " 2>'" + err.string() + "'";
    CommandRun ran = run_command(command);
    return {ran.status, std::move(ran.out)};
}

} // namespace varitask::testing
