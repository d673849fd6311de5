#include "variants/fractional.h"

#include "core/cp1251.h"
#include "core/number.h"
#include "core/number_text.h"
#include "core/refused.h"
#include "engine/kv_ur.h"
#include "fractions/dr_ur.h"
#include "fractions/factor_text.h"
#include "fractions/markup.h"
#include "variants/polynomial.h"

#include <vector>

namespace varitask {
namespace {

/// A side of the equation as one fraction.
struct Fraction {
    Polynomial numerator{0.0}, denominator{1.0};
};

Fraction operator+(const Fraction &a, const Fraction &b) {
    if (trimmed(a.denominator) == trimmed(b.denominator))
        return {sum(a.numerator, b.numerator), a.denominator};
    return {sum(product(a.numerator, b.denominator), product(b.numerator, a.denominator)),
            product(a.denominator, b.denominator)};
}

Fraction operator*(const Fraction &a, const Fraction &b) {
    return {product(a.numerator, b.numerator), product(a.denominator, b.denominator)};
}

Polynomial polynomial_of(ProgramState &s, RandomStream &draws, const std::string &text) {
    kv_ur(s, draws, text + "=0", s.param_line);
    return {s.kof0, s.kof1, s.kof2};
}

[[noreturn]] void refuse_form(const std::string &text, const std::string &why) {
    throw Refused("the fractional equation \"" + to_utf8(text) + "\" " + why);
}

} // namespace

Rejection solve_fractional(ProgramState &s, Services &services, RandomStream &draws, const std::string &text,
                           OptionMode option_mode, std::string &html, Answer &answer) {
    s.kl_pic = 1;
    html = dr_ur(s, services, draws, text, s.param_line);
    s.kl_pic = 0;

    // The fractions and the signs between them, as the picture shows them.
    std::vector<ElementMarkup> elements = read_elements(" " + text + " ");
    Fraction sides[2];
    Fraction term;
    int side = 0;
    bool minus = false, times = false;
    std::string previous_sign;
    std::vector<Polynomial> denominators;
    for (std::size_t k = 1; k <= elements.size(); ++k) {
        const auto &row = s.factor_table[k];
        if (!row[3].empty())
            refuse_form(text, "holds a root; an equation with a root is of the kind \"sq1urv\"");
        // An element after a "+" is recorded with its numerator's sign turned: turn it back.
        std::string numerator = previous_sign == "+" ? negated(row[1]) : row[1];
        Fraction element{polynomial_of(s, draws, numerator), polynomial_of(s, draws, row[2])};
        denominators.push_back(element.denominator);
        if (times) {
            term = term * element;
        } else {
            term = element;
            if (minus)
                term.numerator = negative(term.numerator);
        }
        std::string sign = read_marker(elements[k - 1].marker, elements[k - 1].after_marker).sign_mark;
        times = sign == "*";
        if (times) {
            previous_sign = sign;
            continue;
        }
        sides[side] = sides[side] + term;
        if (sign == "=") {
            if (side == 1)
                refuse_form(text, "has more than one \"=\"");
            side = 1;
            minus = false;
        } else if (sign == "+" || sign == "-") {
            minus = sign == "-";
        } else if (k != elements.size() || (sign != " " && sign != "}{")) {
            refuse_form(text, "joins its fractions with \"" + to_utf8(sign) +
                                  "\"; a fractional equation takes +, -, * and one =");
        }
        previous_sign = sign;
    }
    if (side == 0)
        refuse_form(text, "has no \"=\"");

    // Left minus right over the common denominator.
    Polynomial p = trimmed(sum(product(sides[0].numerator, sides[1].denominator),
                               negative(product(sides[1].numerator, sides[0].denominator))));
    if (p.size() > 3)
        return "the fractions combine into an equation of a degree above 2";
    p.resize(3, 0.0);
    answer = solve_normal_form(p[2], p[1], p[0], s.answer_rule, option_mode);
    // "любое число" would forget the values the denominators exclude.
    if (answer.answer == any_number())
        return "the equation holds for every x its denominators allow";

    auto excluded = [&](const std::string &root) {
        if (!is_value(root))
            return false;
        double x = text_to_number(root);
        for (std::size_t k = 1; k <= elements.size(); ++k)
            if (s.factor_table[k][0] == root)
                return true;
        for (const Polynomial &d : denominators)
            if (vanishes_at(d, x))
                return true;
        return false;
    };
    bool out1 = excluded(answer.root1), out2 = excluded(answer.root2);
    if (s.answer_rule == "s" && (out1 || out2))
        return "a root of the equation is a value its denominators exclude (answer flag \"s\")";
    bool answer_out = excluded(answer.answer);
    bool has_root2 = !answer.root2.empty();
    if ((out1 && out2) || (answer_out && !has_root2))
        return "the roots of the equation are values its denominators exclude";
    if (answer_out) {
        // The other root is the answer ("- 2" of a square root read as the number it is); the
        // excluded root stays only as a tempting wrong option, and a key never marks it.
        std::string kept = answer.answer == answer.root1 ? answer.root2 : answer.root1;
        answer.second =
            option_mode == OptionMode::one_letter ? num_to_text(text_to_number(answer.answer)) : "";
        answer.answer = num_to_text(text_to_number(kept));
    } else if (excluded(answer.second) && option_mode != OptionMode::one_letter) {
        answer.second.clear();
    }
    return {};
}

} // namespace varitask
