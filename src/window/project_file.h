#pragma once

#include "window/window_state.h"

#include <string>

namespace varitask {

/// The project file text of the window's project: the engine's project tables and the date text
/// Text6 (see tasks/project_file.h).
std::string project_text(const WindowState &s);

/// Saves the project to the path in Text8 (written under a temporary name and renamed over the
/// old file); Text8 = "0". Refused with the path when the file cannot be written.
void save_project(WindowState &s);

/// Opens the project at the path in Text4: replaces the blocks, selections and date text;
/// Text8 = "0", Text4 emptied, Command3 enabled. Relative block paths are taken from the
/// project file's folder. Refused, with the state unchanged, for an empty path, a missing or
/// unreadable file, a block count that is not 0..10 or a file shorter than it promises.
void open_project(WindowState &s);

} // namespace varitask
