#pragma once

#include "core/random_stream.h"
#include "core/services.h"
#include "core/state.h"

#include <functional>
#include <string>

namespace varitask::detail {

/// The formula pass of question texts and answer options: every "&" up to the first " | "
/// after it is one formula segment. Its content (from after "&" through the blank before "|")
/// goes to `picture`, whose text takes the place of the segment; the blank after "|" follows.
/// An "&" with no " | " after it is copied as it stands.
/// The text is taken as a copy: `picture` may change the program state the text came from.
std::string replace_formula_segments(std::string text,
                                     const std::function<std::string(const std::string &content)> &picture);

/// The picture of one formula segment of a question text or an answer: n_pic counts up, dr_ur
/// draws `content` with kl_pic = `zapret` (1: ImageF/www N.bmp, else the preview picture), and
/// kl_pic goes back to 0. The picture is for display only: the coefficient tables, the normal
/// form and factor_table of the task stay as they were (the answer options read them next).
std::string segment_picture(ProgramState &s, Services &services, RandomStream &draws,
                            const std::string &content, float zapret);

} // namespace varitask::detail
