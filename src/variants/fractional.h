#pragma once

#include "core/services.h"
#include "core/state.h"
#include "variants/answers.h"
#include "variants/option_mode.h"

#include <string>

namespace varitask {

/// A fractional equation ("dr_urv"), drawn by dr_ur in document mode (the picture named by n_pic):
/// its fractions combined over a common denominator give an equation of degree at most 2, solved by
/// the solving table; a root at which a denominator vanishes is excluded. Rejected when the combined
/// equation has a degree above 2, or when excluded values leave no root (or, for answer flag "s",
/// when any root is excluded).
Rejection solve_fractional(ProgramState &s, Services &services, RandomStream &draws, const std::string &text,
                           OptionMode option_mode, std::string &html, Answer &answer);

} // namespace varitask
