#pragma once

// zalepa on an x-flagged template and a parameter line (after the first line feed; the fixed line
// when there is none).
#include "common.h"
#include "engine/param_line.h"
#include "placeholders/zalepa.h"

namespace varitask::fuzz::zalepa_target {

inline void run(std::string_view input) {
    const auto lines = split_line(input);
    const std::string_view tpl = lines.first, line = lines.second;
    std::string param = line.empty() ? std::string(fixed_param_line) : std::string(line);
    ProgramState s;
    std::string a(tpl);
    RandomStream draws = seed_from(input);
    expect_done_or_refused([&] { zalepa(s, draws, a, param); });
}

} // namespace varitask::fuzz::zalepa_target
