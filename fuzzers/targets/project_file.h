#pragma once

// A project file opened as the main window opens it, and, when it opens, saved and opened again:
// the block paths, the date text and the ticked tasks must come back as they were.
#include "core/files.h"
#include "common.h"
#include "scratch_file.h"
#include "tasks/project_file.h"

namespace varitask::fuzz::project_file_target {

inline bool open_text(ProgramState &s, const std::string &text) {
    s.Text4 = path_text(write_scratch("zpj", text));
    s.Text8 = "2";
    try {
        open_project(s);
        return true;
    } catch (const Refused &refused) {
        if (std::string_view(refused.what()).empty())
            std::abort();
        return false;
    }
}

inline void run(std::string_view input) {
    ProgramState s;
    if (!open_text(s, std::string(input)))
        return;
    std::string saved;
    expect_done_or_refused([&] { saved = project_text(s); });
    if (saved.empty())
        return; // a path or date the file cannot keep was refused
    // The paths, the date and which tasks are ticked come back as they were saved.
    ProgramState again;
    bool same = open_text(again, saved) && again.block_count == s.block_count &&
                again.block_paths == s.block_paths && again.form.Text6.caption == s.form.Text6.caption;
    for (int i = 1; same && i <= static_cast<int>(s.block_count); ++i)
        for (int r = 0; r <= 15; ++r)
            same = same && (again.block_selection[r][i] != 0) == (s.block_selection[r][i] != 0);
    if (!same) {
        std::fputs("a saved project does not open to the same project\n", stderr);
        std::abort();
    }
}

} // namespace varitask::fuzz::project_file_target
