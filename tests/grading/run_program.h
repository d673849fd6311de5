#pragma once
// The program itself run from a test: its exit status and stdout, stderr to a file.

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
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
    Outcome r;
    FILE *pipe = popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.out.append(buffer, n);
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace varitask::testing
