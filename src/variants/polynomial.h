#pragma once

#include <vector>

namespace varitask {

/// A polynomial in x: coefficient k stands before x^k.
using Polynomial = std::vector<double>;

Polynomial product(const Polynomial &p, const Polynomial &q);
Polynomial sum(const Polynomial &p, const Polynomial &q);
Polynomial negative(const Polynomial &p);

/// Drops leading coefficients that are zero, or negligible beside the largest one (what is left
/// of a cancellation in floating point).
Polynomial trimmed(Polynomial p);

/// The degree after trimming; -1 for the zero polynomial.
int degree(const Polynomial &p);

double evaluate(const Polynomial &p, double x);

/// True when the value at x is zero, or negligible beside the polynomial's terms there.
bool vanishes_at(const Polynomial &p, double x);

} // namespace varitask
