#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varitask {

/// One block of a project as a press takes it.
struct ProjectBlock {
    std::string path;                ///< the block file (windows-1251)
    std::array<bool, 15> selected{}; ///< tasks 1..15 of the block, selected[t - 1]
    bool one_of = false;             ///< one of the selected tasks, drawn anew for every variant
};

/// Everything a press needs, as a value: the command line builds it from its flags, the window
/// from its controls. Nothing below reads a caption or a control.
struct PressRequest {
    std::vector<ProjectBlock> blocks;
    std::string date;           ///< the date text of the variant titles (windows-1251)
    bool no_options = false;    ///< "Без вариантов ответов": the key holds the answers
    bool answers_apart = false; ///< the answers of all variants go to kro_otv.html
    int first = 1;              ///< the number of the first variant (kroN.html)
    int count = 1;              ///< how many variants
    /// The series seed; without one the press draws it from the clock once and reports it.
    std::optional<std::uint64_t> seed;
    std::vector<double> draws; ///< scripted draws the first variant takes first (tracing, tests)
    int jobs = 0;              ///< threads that build variants; 0: one per core, four at most
    double picture_base = 0;   ///< formula pictures numbered before this press (www N.bmp)
};

} // namespace varitask
