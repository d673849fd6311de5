#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace varitask::testing {

/// True when a command-line tool is on PATH.
inline bool have_tool(const std::string &name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

/// What a shell command printed on stdout, and its exit status (-1 when it did not exit).
struct CommandRun {
    int status = -1;
    std::string out;
};

inline CommandRun run_command(const std::string &command) {
    CommandRun r;
    if (std::FILE *pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        std::size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            r.out.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

/// What a command prints on stdout.
inline std::string output_of(const std::string &command) {
    return run_command(command).out;
}

inline std::string quoted(const std::filesystem::path &path) {
    return "'" + path.string() + "'";
}

inline std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::string trimmed(const std::string &s) {
    std::size_t a = s.find_first_not_of(" \t\r\n\f"), b = s.find_last_not_of(" \t\r\n\f");
    // With nothing but blanks a is npos, and substr would throw on it. For " ab " a is 1 and b is
    // 2, so 2 characters stay.
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

} // namespace varitask::testing
