#pragma once

// The keyed answer of a system of inequalities against its shown parts as the pupil reads them:
// the answer is about the whole solutions of both. Messages are UTF-8 and name the shown text.

#include "checks/accepted_answer.h"
#include "checks/solution_sets.h"

#include <optional>
#include <string>
#include <string_view>

namespace varitask::checks {

/// The answer a system of inequalities ("kv_nrs") takes by its rule: "b" the greatest integer
/// solution, "p" the same when it is positive, "m" the least, "s" their sum, any other rule their
/// count. Empty when the rule has no answer there (infinitely many for "s" and the count, no
/// greatest or least, a greatest that is not positive for "p").
std::optional<long double> integer_answer(const IntegerSolutions &z, const std::string &answer_rule);

/// Empty when the answer of a system of inequalities shown as part 1 + "<br>" + part 2 is
/// `integer_answer` of the integer solutions of both parts ("нет решения" when there is none);
/// else a message naming the shown text.
std::string verify_inequality_system_answer(std::string_view html, const AcceptedAnswer &a);

} // namespace varitask::checks
