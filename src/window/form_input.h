#pragma once

#include "window/window_state.h"

#include <string_view>

namespace varitask {

/// What the teacher types into a text box of the main window (Text6, Text3, Text5), in UTF-8.
/// Refused, naming the box, for a character with no windows-1251 form; the box keeps its text.
void edit_text(Control &box, std::string_view utf8, std::string_view name);

/// A click on a check box without a rule of its own (Check1(i), Check5, Check6).
void set_ticked(Control &box, bool ticked);

/// Command3 pressed: the busy pointer, and Command3 disabled until the press ends.
void begin_press(WindowState &s);

/// The press ended, written or refused: the pointer back and Command3 enabled again.
void end_press(WindowState &s);

} // namespace varitask
