/*
 * Checks the keyed answer of a system of inequalities by intersecting what its shown parts allow
 * and looking at the whole numbers left. verify_inequality_system_answer narrows one solution set
 * part by part, integer_answer picks the value the rule asks for, and integer_fault compares it
 * with the key. An empty string means agreement.
 */
#include "checks/inequality_answers.h"

#include "checks/answer_match.h"
#include "checks/shown_text.h"
#include "variants/answer_words.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace varitask::checks {
namespace {

using namespace detail;

constexpr Real inf = std::numeric_limits<Real>::infinity();

/// A count of whole solutions in full: it may be far beyond any integer type.
std::string whole_number(Real v) {
    // The L in the format requires Real to be long double. snprintf stops at 127 characters, so a
    // longer count is cut, not written past the buffer.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.0Lf", v);
    return buffer;
}

std::string integer_fault(const IntegerSolutions &z, const AcceptedAnswer &a) {
    std::string answer(trimmed(a.answer));
    bool none = !z.infinite && z.count == 0;
    // Compared before the number is read, since answer_value would refuse the wording.
    if (answer == no_solution())
        return none ? "" : "the answer is " + quoted(no_solution()) + ", but there are whole solutions";
    std::optional<Real> expected = integer_answer(z, a.answer_rule);
    std::optional<Real> value = answer_value(a.answer);
    if (!value)
        return "the answer " + quoted(a.answer) + " is not a number";
    if (!expected) {
        if (none)
            return "there is no whole solution: the answer should be " + quoted(no_solution());
        return "rule " + quoted(a.answer_rule) + " has no answer there (" +
               (z.infinite ? std::string("infinitely many whole solutions") : "no positive greatest") +
               "), yet the answer is " + quoted(a.answer);
    }
    // The precision flag is not consulted, so "3,0" matches 3.
    if (std::fabs(*value - *expected) <= 1e-9L * std::max<Real>(1, std::fabs(*expected)))
        return "";
    return "the answer " + quoted(a.answer) + " should be " + number(*expected) +
           " (whole solutions: " + (z.infinite ? std::string("infinitely many") : whole_number(z.count)) +
           (z.least ? ", least " + number(*z.least) : "") +
           (z.greatest ? ", greatest " + number(*z.greatest) : "") +
           (z.infinite ? "" : ", sum " + number(z.sum)) + ")";
}

} // namespace

std::optional<long double> integer_answer(const IntegerSolutions &z, const std::string &answer_rule) {
    // The rules about an end come before the test for infinity, because an endless set can still
    // have one end: x > 3 has least 4 but no sum or count.
    if (answer_rule == "b")
        return z.greatest;
    if (answer_rule == "p") {
        if (z.greatest && *z.greatest > 0)
            return z.greatest;
        return std::nullopt;
    }
    if (answer_rule == "m")
        return z.least;
    if (z.infinite)
        return std::nullopt;
    if (answer_rule == "s")
        return z.sum;
    return z.count;
}

std::string verify_inequality_system_answer(std::string_view html, const AcceptedAnswer &a) {
    std::string where = "the shown system " + quoted(html);
    std::vector<std::string> parts = split_shown_parts(html);
    SolutionSet all;
    // Starting from the whole line leaves the first part's own set after the first intersection.
    all.intervals.push_back({-inf, inf, false, false});
    for (std::size_t k = 0; k < parts.size(); ++k) {
        SolutionSet s = solution_set(read_shown_equation(parts[k]));
        if (!s.ok())
            return where + ", part " + std::to_string(k + 1) + ": " + s.error;
        all = intersect(all, s);
    }
    // For x > 1 and x < 5 the whole solutions are 2, 3 and 4: "b" and "p" ask for 4, "m" for 2,
    // "s" for 9, another rule for 3.
    if (std::string f = integer_fault(integer_solutions(all), a); !f.empty())
        return where + ": " + f;
    return "";
}

} // namespace varitask::checks
