#pragma once

// The real roots of a read polynomial, as the answer checks compare them.

#include "checks/shown_equation.h"
#include "checks/shown_text.h"

#include <string>
#include <vector>

namespace varitask::checks::detail {

struct Root {
    Real value;
    int multiplicity;
};

/// The real roots of a polynomial of degree 1 or 2, sorted, with their multiplicity; none for any
/// other degree.
std::vector<Root> real_roots(const Polynomial &p);

/// The roots in words, for messages: "its roots are 2 and 3", "it holds for every x", ...
std::string roots_described(const Polynomial &p, const std::vector<Root> &roots);

} // namespace varitask::checks::detail
