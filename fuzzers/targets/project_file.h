#pragma once

// A project file opened as the main window opens it into the project tables, and, when it opens,
// saved and opened again: the block paths, the date text and the ticked tasks must come back as
// they were.
#include "common.h"
#include "scratch_file.h"
#include "tasks/project_file.h"

namespace varitask::fuzz::project_file_target {

inline bool open_text(ProgramState &s, std::string &date, const std::string &text) {
    try {
        date = read_project(s, write_scratch("zpj", text));
        return true;
    } catch (const Refused &refused) {
        if (std::string_view(refused.what()).empty())
            std::abort();
        return false;
    }
}

inline void run(std::string_view input) {
    ProgramState s;
    std::string date;
    if (!open_text(s, date, std::string(input)))
        return;
    std::string saved;
    expect_done_or_refused([&] { saved = project_text(s, date); });
    if (saved.empty())
        return; // a path or date the file cannot keep was refused
    // The paths, the date and which tasks are ticked come back as they were saved.
    ProgramState again;
    std::string again_date;
    bool same = open_text(again, again_date, saved) && again.block_count == s.block_count &&
                again.block_paths == s.block_paths && again_date == date;
    for (int i = 1; same && i <= static_cast<int>(s.block_count); ++i)
        for (int r = 0; r <= 15; ++r)
            same = same && (again.block_selection[r][i] != 0) == (s.block_selection[r][i] != 0);
    if (!same) {
        std::fputs("a saved project does not open to the same project\n", stderr);
        std::abort();
    }
}

} // namespace varitask::fuzz::project_file_target
