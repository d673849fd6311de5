#pragma once

// One whole step of the preview: a block file opened as the main window opens it, then Next from
// the task before the chosen one (the mode byte, modulo the block's count), with its engines,
// its question text and its pictures on a recording canvas.
#include "common.h"
#include "core/drawing.h"
#include "core/files.h"
#include "core/services.h"
#include "scratch_file.h"
#include "tasks/preview.h"
#include "tasks/project_tables.h"

#include <algorithm>

namespace varitask::fuzz::preview_step_target {

inline void run(std::string_view input) {
    const Moded moded = take_mode(input);
    ProgramState s;
    try {
        append_block(s, path_text(write_scratch("zbk", std::string(moded.rest))));
    } catch (const Refused &refused) {
        if (std::string_view(refused.what()).empty())
            std::abort();
        return; // a header the window refuses: there is nothing to page through
    }
    const int count = std::max(1, static_cast<int>(s.kol));
    s.n_vop = static_cast<double>(static_cast<int>(moded.mode) % count);
    RecordingCanvas canvas("/varitask-fuzz-workdir");
    Services services{&canvas, "/varitask-fuzz-workdir"};
    RandomStream draws = seed_from(input);
    expect_done_or_refused([&] { preview_step(s, services, draws, PreviewStep::next); });
}

} // namespace varitask::fuzz::preview_step_target
