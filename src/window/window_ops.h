#pragma once

#include "window/window_state.h"

#include <string>

namespace varitask {

/// What the main window does each time it becomes active: with Text8 neither "0" nor empty it
/// saves ("1"/a path) or opens ("2") a project, otherwise with Text4 set it completes a block
/// opening. The hand-off is consumed even when the operation is refused, so the refusal is shown
/// once; the project itself is then unchanged. Returns the refusal's message or an empty text.
std::string on_activate(WindowState &s);

/// Appends the block at Text4 to the project and shows its topic and task boxes. Refused for an
/// eleventh block and for a header without "|" or with a count outside 1..15.
void complete_block_opening(WindowState &s);

/// Command5: ticks boxes 0..kol-1 and turns the caption to "Снять выделение", or the reverse.
void toggle_select_all(WindowState &s);

/// Clicking Check2 (`clicked_check3` false) or Check3: the click ticks or unticks the box, and a
/// ticked box unticks the other one.
void choose_all_or_one(WindowState &s, bool clicked_check3);

/// Command4: the ticked tasks of the block opened last enter the project.
void add_to_project(WindowState &s);

} // namespace varitask
