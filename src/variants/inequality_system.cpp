#include "variants/inequality_system.h"

#include "core/cp1251.h"
#include "core/number_text.h"
#include "core/refused.h"
#include "engine/inequality.h"
#include "variants/polynomial.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace varitask {
namespace {

constexpr double widest_range = 1e6; // integers looked at, at most

/// One half: the normal form of left side minus right side and its relation sign.
struct Half {
    Polynomial f;
    char relation = '=';

    bool holds(double x) const {
        double v = vanishes_at(f, x) ? 0 : evaluate(f, x);
        switch (relation) {
        case '<':
            return v < 0;
        case '>':
            return v > 0;
        case '[':
            return v <= 0;
        case ']':
            return v >= 0;
        default:
            return v == 0;
        }
    }
};

std::string half_html(ProgramState &s, RandomStream &draws, const std::string &text, InequalitySign &sign,
                      Half &half) {
    std::string html = inequality(s, draws, text, s.param_line, sign);
    half.relation = text[sign.position - 1];
    half.f = {s.kof0, s.kof1, s.kof2};
    return html;
}

/// The real roots of a polynomial of degree at most 2.
std::vector<double> real_roots(const Polynomial &f) {
    // Trimming leaves a nonzero leading coefficient to divide by. A constant gives no roots, a
    // double root comes twice, and the order depends on the sign of p[2].
    Polynomial p = trimmed(f);
    if (p.size() == 2)
        return {-p[0] / p[1]};
    if (p.size() == 3) {
        double d = p[1] * p[1] - 4 * p[2] * p[0];
        if (d < 0)
            return {};
        return {(-p[1] - std::sqrt(d)) / (2 * p[2]), (-p[1] + std::sqrt(d)) / (2 * p[2])};
    }
    return {};
}

} // namespace

Rejection solve_inequality_system(ProgramState &s, RandomStream &draws, const std::string &text,
                                  OptionMode option_mode, std::string &html, Answer &answer) {
    std::size_t bar = text.find('|');
    if (bar == std::string::npos)
        throw Refused("the system of inequalities \"" + to_utf8(text) +
                      "\" has no \"|\" between its two inequalities");
    InequalitySign sign;
    Half left, right;
    html = half_html(s, draws, text.substr(0, bar), sign, left);
    html += "<br>" + half_html(s, draws, text.substr(bar + 1), sign, right);

    std::vector<double> critical = real_roots(left.f);
    for (double r : real_roots(right.f))
        critical.push_back(r);
    double low = -2, high = 2;
    if (!critical.empty()) {
        low = std::floor(*std::min_element(critical.begin(), critical.end())) - 2;
        high = std::ceil(*std::max_element(critical.begin(), critical.end())) + 2;
    }
    if (high - low > widest_range)
        return "the solutions of the system reach too far to be counted";
    auto both = [&](double x) { return left.holds(x) && right.holds(x); };
    // Beyond every root each half keeps its sign: one point tells for all integers out there.
    bool below = both(low - 1), above = both(high + 1);
    std::vector<double> inside;
    for (double k = low; k <= high; ++k)
        if (both(k))
            inside.push_back(k);

    std::optional<double> greatest, least;
    if (!above)
        greatest = !inside.empty() ? std::optional(inside.back())
                   : below         ? std::optional(low - 1)
                                   : std::nullopt;
    if (!below)
        least = !inside.empty() ? std::optional(inside.front())
                : above         ? std::optional(high + 1)
                                : std::nullopt;
    bool none = inside.empty() && !below && !above;

    const std::string &rule = s.answer_rule;
    answer = {};
    if (none) {
        answer.answer =
            rule == "b" || rule == "p" || rule == "m" || rule == "s" ? no_solution() : num_to_text(0.0);
        return {};
    }
    if (rule == "b" || rule == "p") {
        if (!greatest)
            return "the system has no greatest integer solution (its solutions run on without end)";
        answer.answer = num_to_text(*greatest);
        if (least)
            answer.second = num_to_text(*least);
    } else if (rule == "m") {
        if (!least)
            return "the system has no least integer solution (its solutions run on without end)";
        answer.answer = num_to_text(*least);
        if (greatest)
            answer.second = num_to_text(*greatest);
    } else {
        if (above || below)
            return "the system has infinitely many integer solutions";
        double sum = 0;
        for (double k : inside)
            sum += k;
        answer.answer = num_to_text(rule == "s" ? sum : static_cast<double>(inside.size()));
    }
    answer.root1 = answer.answer;
    answer.root2 = answer.second;
    if (option_mode != OptionMode::one_letter && answer.second == answer.answer)
        answer.second.clear();
    return {};
}

} // namespace varitask
