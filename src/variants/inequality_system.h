#pragma once

#include "core/services.h"
#include "core/state.h"
#include "variants/answers.h"
#include "variants/option_mode.h"

#include <string>

namespace varitask {

/// A system of two inequalities ("kv_nrs"), halves joined by "|". Its answer is about the integer
/// solutions of both: answer flag "b" or "p" the greatest, "m" the least, "s" their sum, any other
/// flag their number. The second answer is the least (for "b", "p") or the greatest (for "m").
/// Rejected (a new attempt) when the integer solutions asked for are infinitely many.
Rejection solve_inequality_system(ProgramState &s, RandomStream &draws, const std::string &text,
                                  OptionMode option_mode, std::string &html, Answer &answer);

} // namespace varitask
