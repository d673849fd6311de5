#include "variants/polynomial.h"

#include <algorithm>
#include <cmath>

namespace varitask {
namespace {

constexpr double negligible = 1e-9;

} // namespace

Polynomial product(const Polynomial &p, const Polynomial &q) {
    // An empty list is the zero polynomial; without this exit two of them would make the size
    // below wrap around.
    if (p.empty() || q.empty())
        return {};
    Polynomial r(p.size() + q.size() - 1, 0.0);
    for (std::size_t i = 0; i < p.size(); ++i)
        for (std::size_t j = 0; j < q.size(); ++j)
            r[i + j] += p[i] * q[j];
    return r;
}

Polynomial sum(const Polynomial &p, const Polynomial &q) {
    Polynomial r(std::max(p.size(), q.size()), 0.0);
    for (std::size_t i = 0; i < p.size(); ++i)
        r[i] += p[i];
    for (std::size_t i = 0; i < q.size(); ++i)
        r[i] += q[i];
    return r;
}

Polynomial negative(const Polynomial &p) {
    Polynomial r = p;
    for (double &c : r)
        c = -c;
    return r;
}

Polynomial trimmed(Polynomial p) {
    double largest = 0;
    for (double c : p)
        largest = std::max(largest, std::fabs(c));
    // The comparison includes equality, so an all-zero list shrinks to empty.
    while (!p.empty() && std::fabs(p.back()) <= negligible * largest)
        p.pop_back();
    return p;
}

int degree(const Polynomial &p) {
    return static_cast<int>(trimmed(p).size()) - 1;
}

double evaluate(const Polynomial &p, double x) {
    double v = 0;
    // Horner's scheme from the top: {6, -5, 1} at 2 gives 1, -3, 0.
    for (std::size_t k = p.size(); k-- > 0;)
        v = v * x + p[k];
    return v;
}

bool vanishes_at(const Polynomial &p, double x) {
    double scale = 0, power = 1;
    for (double c : p) {
        scale += std::fabs(c * power);
        power *= x;
    }
    // The same polynomial at 2 has scale 6+10+4=20, hence a tolerance of 2e-8; it never falls
    // below 1e-9.
    return std::fabs(evaluate(p, x)) <= negligible * std::max(scale, 1.0);
}

} // namespace varitask
