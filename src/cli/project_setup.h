#pragma once

#include "core/state.h"

#include <string>
#include <vector>

namespace varitask::cli {

/// The engine state of a window that has opened the project file after start-up; returns the
/// project's date text.
std::string open_project_file(ProgramState &s, const std::string &path_utf8);

/// The engine state of a window that has just opened one block.
void open_block(ProgramState &s, const std::string &path_utf8);

/// Refused, naming the block, for a task number the open block does not hold.
void require_task(const ProgramState &s, const std::string &path_utf8, int task);

/// The engine state of a window that has opened one block and added the given tasks to the
/// project (all of them, or one of them per variant). Refused for a task number the block does
/// not hold.
void open_block_project(ProgramState &s, const std::string &path_utf8, const std::vector<int> &tasks,
                        bool one_of);

/// "1,3,5" as task numbers; refused for anything else.
std::vector<int> task_numbers(const std::string &list);

} // namespace varitask::cli
