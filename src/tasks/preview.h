#pragma once

#include "core/random_stream.h"
#include "core/services.h"
#include "core/state.h"

namespace varitask {

/// Command2: the next task of the block opened last, with fresh numbers from `draws` (reseeded
/// first, as every step is). Sets n_vop, Text2,
/// param_line, display_mode, answer_rule, kl_new, the coefficient tables, the enabled state of
/// Command1 and Command2, and the document of the HTML view (form.html). Refused, naming the
/// block and the task, when the record cannot be read or its template not drawn.
void preview_next(ProgramState &s, Services &services, RandomStream &draws);

/// Command1: the previous task; at task 1 nothing changes, not even the numbers drawn.
void preview_previous(ProgramState &s, Services &services, RandomStream &draws);

} // namespace varitask
