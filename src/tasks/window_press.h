#pragma once

#include "core/state.h"
#include "tasks/press_request.h"

#include <string>
#include <vector>

namespace varitask {

/// What the window's controls ask of a press: the project, Text6's date, Check5 and Check6, the
/// first number nom_file, the formula pictures numbered so far. Command3 writes one variant, or
/// with Check4 ticked a series until Text3 reaches Text5; an export (`whole_series`) holds the
/// series the extra panel asks for (Text5 with Check4 ticked), or one variant.
PressRequest window_press_request(const ProgramState &s, bool whole_series);

/// One variant of the press written: Text3 counts it, nom_file follows, the bar of a series moves,
/// answer_keys hold its keys (1-based by task), the picture counter moves past its pictures, and
/// the answers document, when the answers go apart, is open.
void variant_written(ProgramState &s, double pictures_counted, const std::vector<std::string> &keys,
                     bool answers_apart);

} // namespace varitask
