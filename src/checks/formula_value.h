#pragma once

// What a shown equation or formula is worth at a given x, for the checks that try an option or a
// root in what the pupil reads.

#include "checks/shown_equation.h"
#include "checks/shown_text.h"

#include <string>
#include <string_view>
#include <vector>

namespace varitask::checks {

/// A shown relation taken at one x: the value of each side and the relations between them.
struct FormulaSides {
    std::vector<detail::Real> values;
    std::vector<Relation> relations;
    std::string error; ///< UTF-8; empty when the text reads

    bool ok() const { return error.empty(); }
};

/// Reads one line in the evaluator's form, as a shown equation and a formula's text are written
/// ("2x^2-6x+4=0", "sqrt(x+4)=x+4", "(x^2-8x)/(x-2)=0", "32^(1/5)", "x>=3"): numbers with "." or
/// ",", x, + - * / ^, factors side by side multiply, brackets, sqrt(...); "=", "<", ">", "<=",
/// ">=" between sides. A side that is not defined at x (a root of a negative number, a division
/// by zero) is NaN.
FormulaSides formula_sides(std::string_view text, detail::Real x);

/// The value of a text without x ("-4", "3/4", "sqrt(7)", "(x^2)" refused); NaN when it does not
/// read as a number.
detail::Real constant_value(std::string_view text);

/// True when x satisfies every relation of the text: every side defined, "=" equal within the
/// rounding of the written numbers, the inequalities as written. `step` is how far x may be from
/// the value its text stands for (a decimal cut to some places): an equation then holds when its
/// two sides cross within that step.
bool satisfies(std::string_view text, detail::Real x, detail::Real step = 0);

} // namespace varitask::checks
