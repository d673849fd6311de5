#pragma once

// The real solutions of a shown equation or inequality as intervals, and the whole numbers among
// them.

#include "checks/shown_equation.h"

#include <optional>
#include <string>
#include <vector>

namespace varitask::checks {

/// An interval of real numbers; infinite ends are +-infinity and open. A single point is a closed
/// interval with equal ends.
struct Interval {
    long double low, high;
    bool low_closed = false, high_closed = false;
};

/// The real solutions of "poly relation 0": sorted, disjoint intervals, or an error (an unread
/// text, a degree above 2).
struct SolutionSet {
    std::vector<Interval> intervals;
    std::string error; ///< UTF-8

    bool ok() const { return error.empty(); }
};

SolutionSet solution_set(const ShownEquation &eq);

/// The solutions both sets share (a system of two inequalities). An error of either is kept.
SolutionSet intersect(const SolutionSet &a, const SolutionSet &b);

/// The whole numbers in a solution set.
struct IntegerSolutions {
    bool infinite = false;               ///< unbounded on a side: count and sum are not defined
    long double count = 0, sum = 0;      ///< when finite
    std::optional<long double> least;    ///< when there is one (bounded below, not empty)
    std::optional<long double> greatest; ///< when there is one (bounded above, not empty)
};

IntegerSolutions integer_solutions(const SolutionSet &set);

} // namespace varitask::checks
