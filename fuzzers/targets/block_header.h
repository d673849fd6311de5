#pragma once

// A task block file as the main window opens it: its bytes taken as windows-1251 or UTF-8,
// then the header read.
#include "common.h"
#include "tasks/block_reader.h"
#include "tasks/field_reader.h"

namespace varitask::fuzz::block_header_target {

inline void run(std::string_view input) {
    expect_done_or_refused([&] {
        std::string text = block_text(std::string(input), "fuzz.zbk");
        FieldReader reader = FieldReader::from_text(std::move(text), "fuzz.zbk", FieldMode::block);
        read_block_header(reader);
    });
}

} // namespace varitask::fuzz::block_header_target
