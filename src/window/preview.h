#pragma once

#include "core/random_stream.h"
#include "core/services.h"
#include "window/window_state.h"

namespace varitask {

/// Command2: the next task of the block opened last (see tasks/preview.h); the HTML view shows
/// its document and Command1 and Command2 are enabled as the step says. Refused, naming the block
/// and the task, when the record cannot be read or its template not drawn.
void preview_next(WindowState &s, Services &services, RandomStream &draws);

/// Command1: the previous task; at task 1 nothing changes, not even the numbers drawn.
void preview_previous(WindowState &s, Services &services, RandomStream &draws);

} // namespace varitask
