#include "engine/expansion.h"

#include <string>

namespace varitask::detail {
namespace {

class Expansion {
public:
    explicit Expansion(KvRun &run) : run_(run) {}

    void table(int degree, bool left) {
        side_ = left ? 1.0 : -1.0;
        const TermTable &t = run_.terms.of(degree, left);
        for (int i = 1; i <= term_rows; ++i) {
            const TermRow &row = t.row[static_cast<std::size_t>(i)];
            if (row.group == 0)
                add(degree, row.value);
            else if (row.partner != 0 && row.partner != row.group)
                continue; // first factor: multiplied in with the second
            else if (row.partner != 0)
                second_factor(t, i, degree, left);
            else
                group_term(t, i, degree, left);
        }
    }

private:
    /// Adds v (with the side's sign) to the coefficient of x^degree; degree 3 and more is dropped.
    void add(int degree, double v) {
        double *kof[] = {&run_.kof0, &run_.kof1, &run_.kof2};
        if (degree <= 2)
            *kof[degree] += side_ * v;
    }

    static int first_row(const TermTable &t, int group) {
        for (int i = 1; i <= term_rows; ++i)
            if (t.row[static_cast<std::size_t>(i)].group == group)
                return i;
        return 0;
    }

    static double sum(const TermTable &t, int group) {
        double s = 0;
        for (int i = 1; i <= term_rows; ++i)
            if (t.row[static_cast<std::size_t>(i)].group == group)
                s += t.row[static_cast<std::size_t>(i)].value;
        return s;
    }

    [[noreturn]] void no_multiplier(int group) const {
        run_.refuse("the group " + std::to_string(group) +
                    " has no multiplier: no sign, number or letter before its \"(\" was recognised (the "
                    "group before it may hold a single character, as in (x), which hides the sign that "
                    "follows; a product takes two groups)");
    }

    /// Second factor of a product: its lowest row multiplies the whole group by the first factor
    /// (group - 1) and by the product's multiplier.
    void second_factor(const TermTable &t, int i, int degree, bool left) {
        int g = t.row[static_cast<std::size_t>(i)].group;
        if (first_row(t, g) != i)
            return;
        int h = g - 1;
        double S = sum(t, g);
        const TermTables &terms = run_.terms;
        double B = sum(terms.of(0, left), h), D = sum(terms.of(1, left), h), F = sum(terms.of(2, left), h);
        double M = 0; // the product's multiplier; its power is not applied
        bool found = false;
        for (int j = 1; j <= run_.mult.count; ++j) {
            const MultRow &m = run_.mult.row[static_cast<std::size_t>(j)];
            if (m.group == h) {
                M += static_cast<double>(m.value);
                found = true;
            }
        }
        if (!found)
            no_multiplier(h);
        add(degree, B * S * M);
        add(degree + 1, D * S * M);
        add(degree + 2, F * S * M);
    }

    /// A term of a group with its multiplier C and the power P of x written with it.
    void group_term(const TermTable &t, int i, int degree, bool left) {
        const TermRow &row = t.row[static_cast<std::size_t>(i)];
        int g = row.group;
        int found = 0;
        for (int j = 1; j <= run_.mult.count; ++j)
            if (run_.mult.row[static_cast<std::size_t>(j)].group == g)
                found = j; // the last row of the group counts
        if (found == 0)
            no_multiplier(g);
        double C = static_cast<double>(run_.mult.row[static_cast<std::size_t>(found)].value);
        int P = run_.mult.row[static_cast<std::size_t>(found)].power;
        int closing = row.closing;

        if (degree == 0) {
            if (closing == 1 && P <= 2)
                add(P, C * row.value);
            else if (closing == 2 && P == 0 && first_row(t, g) == i) {
                double A = sum(t, g);
                add(0, C * (A * A));
            }
            return;
        }
        if (first_row(t, g) != i) // x and x^2 terms act once per group
            return;
        double s = sum(t, g);
        if (degree == 1) {
            if (closing == 1 && P == 0)
                add(1, C * s);
            else if (closing == 1 && P == 1)
                add(2, C * s);
            else if (closing == 2 && P == 0) {
                double A = sum(run_.terms.of(0, left), g);
                add(1, C * A * 2 * s);
                add(2, C * (s * s));
            }
        } else if (closing == 1 && P == 0) {
            add(2, C * s);
        }
    }

    KvRun &run_;
    double side_ = 1;
};

} // namespace

void expand(KvRun &run) {
    run.kof0 = run.kof1 = run.kof2 = 0;
    Expansion expansion(run);
    for (int degree = 0; degree <= 2; ++degree) {
        expansion.table(degree, true);
        expansion.table(degree, false);
    }
}

} // namespace varitask::detail
