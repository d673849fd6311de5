/*
 * Solves polynomials of degree 1 and 2 in closed form and puts their roots into words, lower root
 * first.
 */
#include "checks/real_roots.h"

#include <cmath>
#include <utility>

namespace varitask::checks::detail {

std::vector<Root> real_roots(const Polynomial &p) {
    if (p.degree() == 1)
        return {{-p.at(0) / p.at(1), 1}};
    if (p.degree() != 2)
        return {};
    Real a = p.at(2), b = p.at(1), c = p.at(0);
    Real d = b * b - 4 * a * c;
    // Rounding can leave a tiny non-zero d where the root is double, so d is measured against the
    // size of its own terms.
    if (std::fabs(d) <= 1e-15L * (b * b + 4 * std::fabs(a * c)))
        d = 0;
    if (d < 0)
        return {};
    if (d == 0)
        return {{-b / (2 * a), 2}};
    // For x^2-5x+6, d is 1 and q is 3, so the roots come out as 3/1 and 6/3 and the swap sorts
    // them.
    Real q = -(b + std::copysign(std::sqrt(d), b)) / 2; // no cancellation in either root
    Real r1 = q / a, r2 = c / q;
    if (r1 > r2)
        std::swap(r1, r2);
    return {{r1, 1}, {r2, 1}};
}

std::string roots_described(const Polynomial &p, const std::vector<Root> &roots) {
    if (p.degree() < 0)
        return "it holds for every x";
    if (roots.empty())
        return "it has no real root";
    if (roots.size() == 1)
        return (roots[0].multiplicity == 2 ? "its double root is " : "its root is ") + number(roots[0].value);
    return "its roots are " + number(roots[0].value) + " and " + number(roots[1].value);
}

} // namespace varitask::checks::detail
