#pragma once

// kv_ur on a template and a parameter line (the line after the first line feed; the fixed line
// when there is none). Mode byte: 1 display mode "n" (else "o"), 2 kl_new set with filled tables,
// 4 through the inequality helper.
#include "common.h"
#include "engine/inequality.h"
#include "engine/kv_ur.h"
#include "engine/param_line.h"

namespace varitask::fuzz::kv_ur_target {

inline void run(std::string_view input) {
    const Moded moded = take_mode(input);
    const unsigned mode = moded.mode;
    const std::string_view rest = moded.rest;
    const auto lines = split_line(rest);
    const std::string_view tpl = lines.first, line = lines.second;
    std::string param = line.empty() ? std::string(fixed_param_line) : std::string(line);
    ProgramState s;
    s.display_mode = mode & 1 ? "n" : "o";
    if (mode & 2) {
        s.kl_new = 1;
        fill_tables(s);
    }
    RandomStream draws = seed_from(input);
    expect_done_or_refused([&] {
        if (mode & 4)
            inequality(s, draws, std::string(tpl), param);
        else
            kv_ur(s, draws, std::string(tpl), param);
    });
}

} // namespace varitask::fuzz::kv_ur_target
