#pragma once

// otv_drob on one answer option over filled coefficient tables, its formula segments drawn on a
// recording canvas with the parameter line after the first line feed (the fixed line when there
// is none). Mode byte: 1 fraction mode (kl_upr 2), 2 document pictures (zapret 1).
#include "common.h"
#include "core/drawing.h"
#include "core/services.h"
#include "engine/param_line.h"
#include "placeholders/otv_drob.h"

namespace varitask::fuzz::otv_drob_target {

inline void run(std::string_view input) {
    const Moded moded = take_mode(input);
    const unsigned mode = moded.mode;
    const std::string_view rest = moded.rest;
    const auto lines = split_line(rest);
    const std::string_view text = lines.first, line = lines.second;
    ProgramState s;
    fill_tables(s);
    s.display_mode = "o";
    s.param_line = line.empty() ? std::string(fixed_param_line) : std::string(line);
    s.kl_upr = mode & 1 ? 2 : 0;
    RecordingCanvas canvas("/varitask-fuzz-workdir");
    Services services{&canvas, "/varitask-fuzz-workdir"};
    std::string otv_x(text);
    RandomStream draws = seed_from(input);
    expect_done_or_refused([&] { otv_drob(s, services, draws, otv_x, mode & 2 ? 1.0f : 0.0f); });
}

} // namespace varitask::fuzz::otv_drob_target
