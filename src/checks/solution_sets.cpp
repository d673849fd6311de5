/*
 * Turns a read equation into intervals on the number line and counts the integers in them.
 * solution_set() works out the sign between neighbouring roots and keeps the pieces where the
 * relation holds, intersect() combines two such sets, and integer_solutions() sums up the result.
 * The intervals run upwards without overlapping, and the counting relies on that. A set with an
 * error has no intervals either, so ok() must be asked before an empty set is read as "no
 * solution".
 */
#include "checks/solution_sets.h"

#include "checks/real_roots.h"
#include "checks/shown_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varitask::checks {
namespace {

using namespace detail;

constexpr Real inf = std::numeric_limits<Real>::infinity();

// Comparing a sign with 0 is enough, because the equation has been moved to one side.
bool holds(int sign, Relation r) {
    switch (r) {
    case Relation::equal:
        return sign == 0;
    case Relation::less:
        return sign < 0;
    case Relation::greater:
        return sign > 0;
    case Relation::less_equal:
        return sign <= 0;
    case Relation::greater_equal:
        return sign >= 0;
    }
    return false;
}

/// Adds a piece to the set, joined to the last interval when they touch.
void append(std::vector<Interval> &set, const Interval &piece) {
    if (!set.empty()) {
        Interval &last = set.back();
        // One of the two must own the shared point: (-inf, 2) and [2, 2] join into (-inf, 2],
        // while (-inf, 2) and (2, inf) stay apart. Pieces must arrive from left to right.
        if (last.high == piece.low && (last.high_closed || piece.low_closed)) {
            last.high = piece.high;
            last.high_closed = piece.high_closed;
            return;
        }
    }
    set.push_back(piece);
}

/// The integer an endpoint stands on (within rounding), if any.
std::optional<Real> integer_at(Real e) {
    Real n = std::nearbyint(e);
    // A root meant to be 3 may come out a hair off; without the tolerance, rounding it up or down
    // could gain or lose an integer.
    if (std::fabs(e - n) <= 1e-9L * std::max<Real>(1, std::fabs(e)))
        return n;
    return std::nullopt;
}

} // namespace

SolutionSet solution_set(const ShownEquation &eq) {
    SolutionSet s;
    if (!eq.ok()) {
        s.error = eq.error;
        return s;
    }
    const Polynomial &p = eq.poly;
    if (p.degree() > 2) {
        s.error = "the shown text " + quoted(eq.text) + " has x to the power " + std::to_string(p.degree()) +
                  ": only up to x^2 is solved";
        return s;
    }
    // The sign right of the last root is the leading coefficient's; it turns at every root of odd
    // multiplicity, going left.
    std::vector<Root> roots = real_roots(p);
    // The zero polynomial has sign 0 on the whole line, so "=", "<=" and ">=" hold everywhere, "<"
    // and ">" nowhere. Otherwise back() is not 0, as a Polynomial has no zero last entry.
    int sign = p.degree() < 0 ? 0 : (p.coef.back() > 0 ? 1 : -1);
    std::vector<int> piece_sign(roots.size() + 1);
    piece_sign[roots.size()] = sign;
    for (std::size_t k = roots.size(); k-- > 0;) {
        if (roots[k].multiplicity % 2 == 1)
            sign = -sign;
        piece_sign[k] = sign;
    }
    // For x^2-5x+6 < 0 the signs are 1, -1, 1 and only (2, 3) is kept. With "<=" the points 2 and
    // 3 are added too and append() joins all into [2, 3].
    for (std::size_t k = 0; k <= roots.size(); ++k) {
        Real low = k == 0 ? -inf : roots[k - 1].value;
        Real high = k == roots.size() ? inf : roots[k].value;
        if (holds(piece_sign[k], eq.relation))
            append(s.intervals, {low, high, false, false});
        if (k < roots.size() && holds(0, eq.relation))
            append(s.intervals, {high, high, true, true});
    }
    return s;
}

SolutionSet intersect(const SolutionSet &a, const SolutionSet &b) {
    SolutionSet s;
    if (!a.ok() || !b.ok()) {
        s.error = !a.ok() ? a.error : b.error;
        return s;
    }
    for (const Interval &x : a.intervals)
        for (const Interval &y : b.intervals) {
            Interval r;
            r.low = std::max(x.low, y.low);
            // An endpoint is closed only if each interval that has it is closed there: (1, 5] and
            // [1, 3) give (1, 3).
            r.low_closed = (x.low == r.low ? x.low_closed : true) && (y.low == r.low ? y.low_closed : true);
            r.high = std::min(x.high, y.high);
            r.high_closed =
                (x.high == r.high ? x.high_closed : true) && (y.high == r.high ? y.high_closed : true);
            // A single common point counts, as 2 does for [1, 2] and [2, 4], but only when both
            // ends are closed.
            if (r.low < r.high || (r.low == r.high && r.low_closed && r.high_closed))
                s.intervals.push_back(r);
        }
    return s;
}

IntegerSolutions integer_solutions(const SolutionSet &set) {
    IntegerSolutions z;
    bool unbounded_below = false, unbounded_above = false;
    for (const Interval &i : set.intervals) {
        Real lo = -inf, hi = inf;
        if (i.low != -inf) {
            std::optional<Real> n = integer_at(i.low);
            // An open end on an integer steps one inwards: (2, 5] gives lo = 3 and hi = 5, so 3
            // integers with the sum 12.
            lo = n ? (i.low_closed ? *n : *n + 1) : std::ceil(i.low);
        }
        if (i.high != inf) {
            std::optional<Real> n = integer_at(i.high);
            hi = n ? (i.high_closed ? *n : *n - 1) : std::floor(i.high);
        }
        // No integer lies inside, as in (0.2, 0.8), where lo is 1 and hi is 0.
        if (lo > hi)
            continue;
        unbounded_below |= lo == -inf;
        unbounded_above |= hi == inf;
        if (lo != -inf && (!z.least || lo < *z.least))
            z.least = lo;
        if (hi != inf && (!z.greatest || hi > *z.greatest))
            z.greatest = hi;
        if (lo != -inf && hi != inf) {
            Real n = hi - lo + 1;
            z.count += n;
            z.sum += (lo + hi) * n / 2;
        }
    }
    z.infinite = unbounded_below || unbounded_above;
    // Another interval may have set a value: with (-inf, 2) and (3, inf) the second one leaves 4,
    // which is not the least of the whole set.
    if (unbounded_below)
        z.least.reset();
    if (unbounded_above)
        z.greatest.reset();
    // Bounded intervals may already have added to these, so both go back to 0 and `infinite` must
    // be looked at first.
    if (z.infinite)
        z.count = z.sum = 0;
    return z;
}

} // namespace varitask::checks
