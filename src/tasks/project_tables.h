#pragma once

#include "core/state.h"
#include "tasks/block_reader.h"
#include "tasks/press_request.h"

#include <array>
#include <string>
#include <vector>

namespace varitask {

/// Opens the block at `path` (windows-1251) into the project tables: the block after the ones
/// opened before (block_count, block_paths), its task count in kol, no task previewed yet
/// (n_vop = 0). Returns its header. Refused for an eleventh block and for a header without "|"
/// or with a count outside 1..15; `s` is then unchanged.
BlockHeader append_block(ProgramState &s, const std::string &path);

/// The tasks of the block opened last enter the project: `ticked[r]` selects task r + 1 (tasks
/// beyond kol are never selected), `one_of` takes one of them per variant (row 15). Returns how
/// many tasks the project counts for the block: the selected ones, or 1 for one of them. Refused
/// when no block is open.
int select_tasks(ProgramState &s, const std::array<bool, 15> &ticked, bool one_of);

/// The blocks of the project tables of a state (block_count, block_paths, block_selection).
std::vector<ProjectBlock> project_blocks(const ProgramState &s);

} // namespace varitask
