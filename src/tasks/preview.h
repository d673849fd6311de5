#pragma once

#include "core/random_stream.h"
#include "core/services.h"
#include "core/state.h"

#include <optional>
#include <string>

namespace varitask {

/// A step of the preview through the block opened last.
enum class PreviewStep { next, previous };

/// What a preview step shows: the document of the preview (windows-1251), and whether a step
/// back and a step on may be asked for next. After a step on a step back always may (at task 1
/// it changes nothing); after a step back a step on always may.
struct PreviewPage {
    std::string document;
    bool back = false;
    bool on = false;
};

/// The next (or the previous) task of the block opened last, with fresh numbers from `draws`
/// (reseeded first, as every step is). Sets n_vop, question_text, param_line, display_mode,
/// answer_rule, kl_new and the coefficient tables, and returns the page it shows. A step back at
/// task 1, or on past the last task, changes nothing, not even the numbers drawn, and shows
/// nothing new (no page). Refused, naming the block and the task, when the record cannot be read
/// or its template not drawn.
std::optional<PreviewPage> preview_step(ProgramState &s, Services &services, RandomStream &draws,
                                        PreviewStep step);

} // namespace varitask
