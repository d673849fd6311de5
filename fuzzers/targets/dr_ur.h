#pragma once

// dr_ur's markup and layout on a recording canvas (nothing drawn or written): an expression and
// a parameter line (after the first line feed; the fixed line when there is none). Mode byte: 1
// document mode (factor_table filled, kv_ur run on every denominator).
#include "common.h"
#include "core/drawing.h"
#include "core/services.h"
#include "engine/param_line.h"
#include "fractions/dr_ur.h"

namespace varitask::fuzz::dr_ur_target {

inline void run(std::string_view input) {
    const Moded moded = take_mode(input);
    const unsigned mode = moded.mode;
    const std::string_view rest = moded.rest;
    const auto lines = split_line(rest);
    const std::string_view expr = lines.first, line = lines.second;
    std::string param = line.empty() ? std::string(fixed_param_line) : std::string(line);
    ProgramState s;
    s.kl_pic = mode & 1 ? 1 : 0;
    s.n_pic = 3;
    RecordingCanvas canvas("/varitask-fuzz-workdir");
    Services services{&canvas, "/varitask-fuzz-workdir"};
    RandomStream draws = seed_from(input);
    expect_done_or_refused([&] { dr_ur(s, services, draws, std::string(expr), param); });
}

} // namespace varitask::fuzz::dr_ur_target
