#pragma once

// The inputs the fuzzers once failed on, kept under tests/fixtures/fuzz/TARGET/ (one file each, in
// the target's own input form) and run by the normal test suite through the same harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace varitask::fuzz {

/// The regression inputs of a target under `fixtures`/fuzz/`target`: (file name, bytes), by name.
inline std::vector<std::pair<std::string, std::string>>
regression_inputs(const std::filesystem::path &fixtures, const std::string &target) {
    std::vector<std::pair<std::string, std::string>> inputs;
    std::filesystem::path dir = fixtures / "fuzz" / target;
    if (!std::filesystem::is_directory(dir))
        return inputs;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        inputs.emplace_back(entry.path().filename().string(), bytes.str());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

/// Runs every regression input of `target` through the target's `run`: each must end in a result
/// or a refusal with a message (the harness aborts on anything else).
template <typename Run>
void run_regressions(const std::filesystem::path &fixtures, const std::string &target, Run run) {
    for (const auto &[name, bytes] : regression_inputs(fixtures, target)) {
        SCOPED_TRACE(target + "/" + name);
        EXPECT_NO_THROW(run(bytes));
    }
}

} // namespace varitask::fuzz
