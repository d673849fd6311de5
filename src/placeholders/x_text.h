#pragma once

#include "core/random_stream.h"
#include "core/services.h"
#include "core/state.h"

namespace varitask {

/// The question text of a display-mode "o" task: rewrites question_text in place and returns " ";
/// in any other mode returns "" and changes nothing. Placeholders become the drawn values
/// (question mode: "^c" as a superscript, no sign position after "r/"); every formula segment
/// "&...  | " becomes the picture dr_ur draws of it (n_pic counts up first; `zapret`, 0 for the
/// preview and 1 for a variant, is kl_pic while it draws), with a content that begins with "u"
/// first put through fraction reduction; decimal points become commas last.
std::string x_text(ProgramState &s, Services &services, RandomStream &draws, float zapret);

} // namespace varitask
