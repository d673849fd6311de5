#pragma once

#include "core/state.h"

#include <filesystem>
#include <string>

namespace varitask {

/// The project file text of the state's project and a date text: block count, for each block its
/// path and its 16 selection rows, the date text, "end"; windows-1251, CR LF. A path or date with
/// a comma (or a leading blank or quote) is written in double quotes so that it reads back whole.
/// Refused for a path or date that a project file cannot keep.
std::string project_text(const ProgramState &s, const std::string &date);

/// Reads the project file at `file` into the project tables of `s` (block_count, block_paths,
/// block_selection) and returns its date text. Relative block paths are taken from the project
/// file's folder. Refused, with `s` unchanged, for a missing or unreadable file, a block count
/// that is not 0..10 or a file shorter than it promises.
std::string read_project(ProgramState &s, const std::filesystem::path &file);

} // namespace varitask
