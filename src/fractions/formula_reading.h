#pragma once

#include "core/canvas.h"

#include <string>
#include <vector>

namespace varitask {

/// A formula as the pupil reads it, from the elements its layout set (the drawing keeps them):
/// one line of text, a fraction as "a/b" with brackets round a part of more than one term, a
/// square root as "sqrt(...)", an n-th root as the power "(...)^(1/n)", a smaller segment as the
/// power "^2" of what precedes it, an underlined "<" as "<=". windows-1251.
std::string formula_plain(const std::vector<FormulaElement> &elements);

/// The same formula as TeX math (\frac{x-8}{x-7}=2, \sqrt[5]{32}, x^{2}, \le), without the
/// delimiters; both are written from one reading, so they say the same.
std::string formula_tex(const std::vector<FormulaElement> &elements);

} // namespace varitask
