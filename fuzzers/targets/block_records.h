#pragma once

// A task block file as the preview and the variant builder read it: every task number 1..15
// located and read by the preview (from the start each time), and by the builder front to back
// from one reader.
#include "common.h"
#include "tasks/block_reader.h"
#include "tasks/field_reader.h"

namespace varitask::fuzz::block_records_target {

inline void run(std::string_view input) {
    std::string text;
    expect_done_or_refused([&] { text = block_text(std::string(input), "fuzz.zbk"); });
    for (int n = 1; n <= ProgramState::max_tasks_in_block; ++n) {
        expect_done_or_refused([&] {
            FieldReader reader = FieldReader::from_text(text, "fuzz.zbk", FieldMode::block);
            read_preview_record(reader, n);
        });
    }
    FieldReader forward = FieldReader::from_text(text, "fuzz.zbk", FieldMode::block);
    expect_done_or_refused([&] { read_block_header(forward); });
    for (int n = 1; n <= ProgramState::max_tasks_in_block; ++n)
        expect_done_or_refused([&] { read_builder_record(forward, n); });
}

} // namespace varitask::fuzz::block_records_target
