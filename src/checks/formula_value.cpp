#include "checks/formula_value.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varitask::checks {
namespace {

using detail::Real;

const Real undefined = std::numeric_limits<Real>::quiet_NaN();

/// A reader over one line; throws a message with the position when the text does not read.
class Reader {
public:
    Reader(std::string_view text, Real x, bool x_allowed) : s_(text), x_(x), x_allowed_(x_allowed) {}

    FormulaSides sides() {
        FormulaSides out;
        out.values.push_back(sum());
        while (peek() != '\0') {
            char c = s_[pos_++];
            bool or_equal = peek() == '=' && c != '=';
            if (or_equal)
                ++pos_;
            if (c == '=')
                out.relations.push_back(Relation::equal);
            else if (c == '<')
                out.relations.push_back(or_equal ? Relation::less_equal : Relation::less);
            else if (c == '>')
                out.relations.push_back(or_equal ? Relation::greater_equal : Relation::greater);
            else
                fail("a sign or a relation");
            out.values.push_back(sum());
        }
        return out;
    }

    bool failed() const { return !error_.empty(); }
    const std::string &error() const { return error_; }

private:
    struct Stop {};

    [[noreturn]] void fail(const char *what) {
        error_ = std::string("expected ") + what + " at character " + std::to_string(pos_ + 1) + " of " +
                 detail::quoted(s_);
        throw Stop{};
    }

    char peek() {
        while (pos_ < s_.size() && s_[pos_] == ' ')
            ++pos_;
        return pos_ < s_.size() ? s_[pos_] : '\0';
    }

    bool starts_factor(char c) const {
        return c == '(' || c == 'x' || c == 's' || detail::is_digit(c) || detail::is_separator(c);
    }

    Real sum() {
        Real v = product();
        for (char c = peek(); c == '+' || c == '-'; c = peek()) {
            ++pos_;
            Real w = product();
            v = c == '+' ? v + w : v - w;
        }
        return v;
    }

    Real product() {
        Real v = unary();
        for (;;) {
            char c = peek();
            if (c == '*' || c == '/') {
                ++pos_;
                Real w = unary();
                v = c == '*' ? v * w : (w == 0 ? undefined : v / w);
            } else if (starts_factor(c)) {
                v *= power();
            } else {
                return v;
            }
        }
    }

    Real unary() {
        char c = peek();
        if (c == '-' || c == '+') {
            ++pos_;
            Real v = unary();
            return c == '-' ? -v : v;
        }
        return power();
    }

    Real power() {
        Real base = atom();
        if (peek() != '^')
            return base;
        ++pos_;
        bool negative = peek() == '-';
        if (negative)
            ++pos_;
        Real e = power();
        return std::pow(base, negative ? -e : e);
    }

    Real atom() {
        char c = peek();
        if (c == '(') {
            ++pos_;
            Real v = sum();
            if (peek() != ')')
                fail("\")\"");
            ++pos_;
            return v;
        }
        if (c == 'x' || c == 'X') {
            if (!x_allowed_)
                fail("a number");
            ++pos_;
            return x_;
        }
        if (s_.substr(pos_, 5) == "sqrt(") {
            pos_ += 4;
            Real v = atom();
            return v < 0 ? undefined : std::sqrt(v);
        }
        std::size_t start = pos_;
        while (pos_ < s_.size() && (detail::is_digit(s_[pos_]) || detail::is_separator(s_[pos_])))
            ++pos_;
        if (pos_ == start)
            fail("a number, x or a bracket");
        return detail::digits_value(s_.substr(start, pos_ - start));
    }

    std::string_view s_;
    Real x_;
    bool x_allowed_;
    std::size_t pos_ = 0;
    std::string error_;
};

FormulaSides read(std::string_view text, Real x, bool x_allowed) {
    Reader reader(text, x, x_allowed);
    try {
        return reader.sides();
    } catch (...) {
        FormulaSides failed;
        failed.error = reader.error();
        return failed;
    }
}

bool holds(Relation r, Real left, Real right) {
    switch (r) {
    case Relation::equal:
        return std::fabs(left - right) <= 1e-9L * std::max({Real(1), std::fabs(left), std::fabs(right)});
    case Relation::less:
        return left < right;
    case Relation::greater:
        return left > right;
    case Relation::less_equal:
        return left <= right;
    case Relation::greater_equal:
        return left >= right;
    }
    return false;
}

} // namespace

FormulaSides formula_sides(std::string_view text, Real x) {
    return read(text, x, true);
}

Real constant_value(std::string_view text) {
    FormulaSides s = read(text, 0, false);
    return s.ok() && s.relations.empty() ? s.values[0] : undefined;
}

bool satisfies(std::string_view text, Real x, Real step) {
    FormulaSides at = formula_sides(text, x);
    if (!at.ok() || at.relations.empty())
        return false;
    for (Real v : at.values)
        if (!std::isfinite(v))
            return false;
    for (std::size_t k = 0; k < at.relations.size(); ++k) {
        if (holds(at.relations[k], at.values[k], at.values[k + 1]))
            continue;
        if (at.relations[k] != Relation::equal || step <= 0)
            return false;
        // A cut decimal: the sides cross between x - step and x + step.
        FormulaSides below = formula_sides(text, x - step), above = formula_sides(text, x + step);
        Real d1 = below.values[k] - below.values[k + 1], d2 = above.values[k] - above.values[k + 1];
        if (!(std::isfinite(d1) && std::isfinite(d2) && (d1 <= 0) != (d2 <= 0)))
            return false;
    }
    return true;
}

} // namespace varitask::checks
