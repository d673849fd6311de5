#pragma once

// The keyed answer of an equation, or of a system of equations, against the shown text as the
// pupil reads it. Messages are UTF-8 and name the shown text.

#include "checks/accepted_answer.h"
#include "checks/shown_equation.h"

#include <string>
#include <string_view>

namespace varitask::checks {

/// Empty when the accepted answer is what the answer rule asks of the real roots of the shown
/// equation; else a message naming the shown text, the answer and what it should be. Checked:
/// - the text reads, is an equation ("="), and its degree is at most 2 (the engine solves no
///   more; a shown x^3 is a template the engine reads otherwise);
/// - the zero polynomial asks "любое число"; no real root asks "нет решения";
/// - "p": the larger root, which must be positive; "b": the larger; "m": the smaller; "s": the sum
///   of the roots (with multiplicity, -kof1/kof2 for two); any other rule: one of the roots;
/// - with a restriction line only: any root (for "s" also the sum of both) or "нет решения";
/// - precision "n": the value cut (not rounded) to 5 decimals; "c": a whole number written without
///   a point; a digit d: at most d decimals; values otherwise agree to 1e-9 (relative above 1);
/// - option modes 1 and 2, whose key shows the second answer as well: a second answer that is a
///   number must be a real root too.
std::string verify_answer(const ShownEquation &eq, const AcceptedAnswer &a);

/// The same for a system of equations ("kv_urs"), shown as part 1 + "<br>" + part 2: every shown
/// part must read as an equation of degree at most 2, and the answer must be the sum of the
/// distinct real roots of the last shown part (what the builder adds up: answer plus second
/// answer of that part, a double root once); with a restriction line the sum of some of them.
/// The precision and rule "p" (a positive answer) apply to the sum. The first part is not checked
/// against the second: the number it hands on is not marked in the shown text.
std::string verify_system_answer(std::string_view html, const AcceptedAnswer &a);

} // namespace varitask::checks
