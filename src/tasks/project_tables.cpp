#include "tasks/project_tables.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/refused.h"

#include <algorithm>
#include <filesystem>

namespace varitask {
namespace {

int count_of(double kol) {
    return kol < 0 ? 0 : kol > 15 ? 15 : static_cast<int>(kol);
}

} // namespace

BlockHeader append_block(ProgramState &s, const std::string &path) {
    if (s.block_count >= ProgramState::max_blocks)
        throw Refused("the project already holds " + std::to_string(ProgramState::max_blocks) + " blocks; " +
                      to_utf8(path) + " is not opened");
    std::filesystem::path block = std::filesystem::absolute(fs_path(path));
    BlockHeader header = read_block_header(block);
    s.block_count += 1;
    s.block_paths[static_cast<int>(s.block_count)] = path_text(block.lexically_normal());
    s.kol = header.count;
    s.n_vop = 0;
    return header;
}

int select_tasks(ProgramState &s, const std::array<bool, 15> &ticked, bool one_of) {
    int i = static_cast<int>(s.block_count);
    if (i < 1)
        throw Refused("no block is open: open a task block before adding its tasks to the project");
    int added = 0;
    s.block_selection[15][i] = one_of ? 1.0f : 0.0f;
    int kol = count_of(s.kol);
    for (int r = 0; r <= 14; ++r) {
        if (r < kol && ticked[r]) {
            added += 1;
            s.block_selection[r][i] = 1;
        } else {
            // Clearing the row makes a repeated call replace the earlier selection.
            s.block_selection[r][i] = 0;
        }
    }
    // Three ticked tasks with one_of set count as 1, since a variant gets one of them.
    if (s.block_selection[15][i] == 1)
        added = 1;
    return added;
}

std::vector<ProjectBlock> project_blocks(const ProgramState &s) {
    std::vector<ProjectBlock> blocks;
    int count = std::clamp(static_cast<int>(s.block_count), 0, ProgramState::max_blocks);
    for (int i = 1; i <= count; ++i) {
        ProjectBlock b;
        b.path = s.block_paths[static_cast<std::size_t>(i)];
        for (std::size_t r = 0; r < b.selected.size(); ++r)
            b.selected[r] = s.block_selection[r][static_cast<std::size_t>(i)] == 1;
        b.one_of = s.block_selection[15][static_cast<std::size_t>(i)] == 1;
        blocks.push_back(b);
    }
    return blocks;
}

} // namespace varitask
