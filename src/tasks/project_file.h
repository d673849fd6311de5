#pragma once

#include "core/state.h"

#include <string>

namespace varitask {

/// The project file text of the state's project: block count, for each block its path and its
/// 16 selection rows, the date text, "end"; windows-1251, CR LF. A path or date with a comma
/// (or a leading blank or quote) is written in double quotes so that it reads back whole.
std::string project_text(const ProgramState &s);

/// Saves the project to the path in Text8 (written under a temporary name and renamed over the
/// old file); Text8 = "0". Refused with the path when the file cannot be written.
void save_project(ProgramState &s);

/// Opens the project at the path in Text4: replaces the blocks, selections and date text;
/// Text8 = "0", Text4 emptied, Command3 enabled. Relative block paths are taken from the
/// project file's folder. Refused, with the state unchanged, for an empty path, a missing or
/// unreadable file, a block count that is not 0..10 or a file shorter than it promises.
void open_project(ProgramState &s);

} // namespace varitask
