#pragma once

// The placeholder scanner over filled coefficient tables. Mode byte: 1 answer mode (else
// question mode).
#include "common.h"
#include "placeholders/scan_placeholders.h"

namespace varitask::fuzz::scan_placeholders_target {

inline void run(std::string_view input) {
    const Moded moded = take_mode(input);
    const unsigned mode = moded.mode;
    const std::string_view text = moded.rest;
    ProgramState s;
    fill_tables(s);
    expect_done_or_refused(
        [&] { scan_placeholders_with_rest(s, text, mode & 1 ? ScanMode::answer : ScanMode::question); });
}

} // namespace varitask::fuzz::scan_placeholders_target
