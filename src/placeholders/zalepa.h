#pragma once

#include "core/random_stream.h"
#include "core/state.h"

#include <string>

namespace varitask {

/// Instantiates the expression template of an x-flagged task. Every parameter letter a to g
/// gets a fresh value from the parameter line `b`, recorded by its role: before "x^2" in
/// coef_A2, before "x" in coef_A1, before "(" in coef_As (single precision), anywhere else
/// in coef_A0 (by letter, then by position; "a^2" is written as the power). b and d replace
/// the character before them with their own sign. Then the template's own placeholders are
/// evaluated, the blanks dropped and "+-", "-+", "--" merged. The four tables are cleared
/// first; `a` receives the result, which is also returned.
///
/// A letter beyond the 20th of its role still gets a value in the text; its table keeps the
/// first 20. Refused for a malformed parameter line.
std::string zalepa(ProgramState &s, RandomStream &draws, std::string &a, const std::string &b);

} // namespace varitask
