#pragma once

// A parameter line read, and every letter drawn from it at the ends and the middle of [0, 1).
#include "common.h"
#include "engine/param_line.h"

namespace varitask::fuzz::param_line_target {

inline void run(std::string_view input) {
    expect_done_or_refused([&] {
        LetterRanges ranges = read_param_line(input);
        for (char letter = 'a'; letter <= 'g'; ++letter)
            for (float r : {0.0f, 0.5f, 0.99999994f})
                value_for_draw(ranges, letter, r);
    });
}

} // namespace varitask::fuzz::param_line_target
