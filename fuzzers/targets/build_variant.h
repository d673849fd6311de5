#pragma once

// One whole variant of a fuzzed block: the block as the only one of a project, the tasks its
// first two bytes tick (bits 0..14 the tasks 1..15, bit 15 "one of them"), the third byte's
// choices of the window (1 no option list, 2 answers apart, 4 the first variant of a series),
// then the attempt loop, the answers, the options and the documents' lines, all in memory.
// The fuzz build lowers the attempt bound (see CMakeLists.txt), so a task whose checks never
// pass is refused after a few attempts.
#include "common.h"
#include "core/files.h"
#include "scratch_file.h"
#include "variants/build_variant.h"
#include "variants/documents.h"

namespace varitask::fuzz::build_variant_target {

inline void run(std::string_view input) {
    if (input.size() < 3)
        return;
    const unsigned ticks = static_cast<unsigned char>(input[0]) | static_cast<unsigned char>(input[1]) << 8;
    const unsigned choices = static_cast<unsigned char>(input[2]);
    ProgramState s;
    s.block_count = 1;
    s.block_paths[1] = path_text(write_scratch("zbk", std::string(input.substr(3))));
    for (int r = 0; r <= 15; ++r)
        s.block_selection[r][1] = ticks >> r & 1 ? 1.0f : 0.0f;
    const bool no_options = choices & 1, answers_apart = choices & 2;
    s.nom_file = choices & 4 ? 1 : 2;
    RandomStream draws = seed_from(input);
    expect_done_or_refused([&] {
        Variant v = build_variant(s, draws, "/varitask-fuzz-workdir", no_options, answers_apart, "");
        document_text(variant_document(v));
        if (v.answers_separate)
            document_text(answers_part(v));
    });
}

} // namespace varitask::fuzz::build_variant_target
