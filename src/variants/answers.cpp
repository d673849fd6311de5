#include "variants/answers.h"

#include "core/number.h"
#include "core/number_text.h"
#include "engine/kv_ur.h"

#include <cmath>

namespace varitask {
namespace {

double value(const std::string &text) {
    return text_to_number(text);
}

/// What kv_ur leaves in the state, kept aside while a restriction is evaluated.
struct EngineResults {
    explicit EngineResults(const ProgramState &s)
        : kof2(s.kof2), kof1(s.kof1), kof0(s.kof0), a2(s.coef_A2), a1(s.coef_A1), a0(s.coef_A0),
          as(s.coef_As) {}
    void restore(ProgramState &s) const {
        s.kof2 = kof2, s.kof1 = kof1, s.kof0 = kof0;
        s.coef_A2 = a2, s.coef_A1 = a1, s.coef_A0 = a0, s.coef_As = as;
    }
    double kof2, kof1, kof0;
    std::array<double, ProgramState::table_size + 1> a2, a1, a0;
    std::array<float, ProgramState::table_size + 1> as;
};

/// True when the operator drops a candidate whose segment value is v.
bool drops(char op, double v) {
    switch (op) {
    case '=':
        return v == 0;
    case '>':
        return v <= 0;
    case ']':
        return v < 0;
    case '<':
        return v >= 0;
    case '[':
        return v > 0;
    case '%':
        return v != 0;
    default:
        return false;
    }
}

/// A number text that is not a whole number: a decimal point, or a tiny value written with a
/// negative exponent (" 1E-05").
bool has_fraction(const std::string &text) {
    return text.find('.') != std::string::npos || text.find("E-") != std::string::npos;
}

/// Precision "n": at most five characters after the point, cut.
void cut_to_five(std::string &text) {
    std::size_t point = text.find('.');
    // The point plus five digits takes six characters, so " 5.166666" becomes " 5.16666" without
    // rounding.
    if (point != std::string::npos && text.size() > point + 6)
        text.resize(point + 6);
}

} // namespace

bool is_value(const std::string &answer) {
    return !answer.empty() && answer != no_solution() && answer != any_number();
}

Answer solve_normal_form(double a, double b, double c, const std::string &rule, OptionMode option_mode) {
    Answer r;
    if (a != 0 && b != 0 && c != 0) {
        double d = b * b - 4 * a * c;
        if (d >= 0) {
            r.root1 = num_to_text((-b - std::sqrt(d)) / (2 * a));
            r.root2 = num_to_text((-b + std::sqrt(d)) / (2 * a));
            double v1 = value(r.root1), v2 = value(r.root2);
            if (rule == "p" || rule == "b")
                r.answer = v1 > v2 ? r.root1 : r.root2;
            else if (rule == "m")
                r.answer = v2 < v1 ? r.root2 : r.root1;
            else if (rule == "s")
                r.answer = num_to_text(v2 + v1);
            else
                r.answer = r.root1;
        } else {
            r.answer = no_solution();
        }
    } else if (a != 0 && b != 0) {
        r.root1 = num_to_text(-b / a);
        r.root2 = num_to_text(0.0);
        r.answer = r.root1;
        if (rule == "b" && value(r.root1) < 0)
            r.answer = num_to_text(0.0);
        if (rule == "m" && value(r.root1) >= 0)
            r.answer = num_to_text(0.0);
    } else if (a == 0 && b != 0 && c != 0) {
        r.root1 = r.answer = num_to_text(-c / b);
    } else if (a == 0 && b != 0) {
        r.root1 = r.answer = num_to_text(0.0);
    } else if (a != 0 && c != 0) {
        if (-c / a >= 0) {
            double root = std::sqrt(-c / a);
            r.root1 = num_to_text(root);
            r.root2 = "-" + num_to_text(root);
            r.answer = rule == "m" ? num_to_text(-root) : rule == "s" ? num_to_text(0.0) : r.root1;
        } else {
            r.answer = no_solution();
        }
    } else if (a != 0) {
        r.root1 = r.answer = num_to_text(0.0);
    } else if (c != 0) {
        r.answer = no_solution();
    } else {
        r.answer = any_number();
    }
    r.second = r.root1 == r.answer ? r.root2 : r.root1;
    if (option_mode != OptionMode::one_letter && r.second == r.answer)
        r.second.clear();
    return r;
}

Answer solve_plain(ProgramState &s, RandomStream &draws, const std::string &text, OptionMode option_mode,
                   std::string &html) {
    html = kv_ur(s, draws, text, s.param_line);
    return solve_normal_form(s.kof2, s.kof1, s.kof0, s.answer_rule, option_mode);
}

double polynomial_at(ProgramState &s, RandomStream &draws, const std::string &text, double x) {
    kv_ur(s, draws, text + "=0", s.param_line);
    return s.kof2 * x * x + s.kof1 * x + s.kof0;
}

void apply_restriction(ProgramState &s, RandomStream &draws, Answer &r) {
    if (s.restriction_text == "nd")
        return;
    bool sum = s.answer_rule == "s";
    if (sum) {
        r.answer = r.root1;
        r.second = r.root2;
    }
    EngineResults kept(s);
    const std::string &text = s.restriction_text;
    std::size_t start = 0;
    for (std::size_t bar = text.find('|'); bar != std::string::npos;
         start = bar + 1, bar = text.find('|', start)) {
        if (bar == start)
            continue; // an empty segment has no operator
        char op = text[bar - 1];
        std::string condition = text.substr(start, bar - 1 - start);
        if (is_value(r.answer) && drops(op, polynomial_at(s, draws, condition, value(r.answer)))) {
            r.answer.clear();
            r.root1.clear();
        }
        if (is_value(r.second) && drops(op, polynomial_at(s, draws, condition, value(r.second)))) {
            r.second.clear();
            r.root2.clear();
        }
    }
    kept.restore(s);
    if (sum && (!r.answer.empty() || !r.second.empty()))
        r.answer = num_to_text(value(r.second) + value(r.answer));
    if (r.answer.empty() && !r.second.empty()) {
        // The second answer takes the answer's place; kept as both, it would be keyed twice.
        r.answer = r.second;
        r.second.clear();
    }
    if (r.answer.empty() && r.second.empty())
        r.answer = no_solution();
}

Rejection accept(const ProgramState &s, Answer &r, int check_mode) {
    const std::string &precision = s.answer_precision;
    const std::string &rule = s.answer_rule;
    if (r.answer.empty())
        return "the task has no answer";
    if (precision == "c" && (has_fraction(r.answer) || r.answer == no_solution()))
        return "the answer must be a whole number (precision \"c\")";
    if (precision != "n" && precision != "c") {
        int d = static_cast<int>(text_to_number(precision));
        if (has_fraction(num_to_text(value(r.answer) * std::pow(10.0, d))) ||
            (check_mode == 2 && r.answer == no_solution()))
            return "the answer may have at most " + std::to_string(d) + " decimals (precision \"" +
                   precision + "\")";
    }
    if (precision == "n") {
        cut_to_five(r.answer);
        if (is_value(r.second))
            cut_to_five(r.second);
    }
    if (rule == "p" && (value(r.answer) <= 0 || r.answer == no_solution()))
        return "the answer must be positive (answer flag \"p\")";
    if ((rule == "p" || rule == "b" || rule == "m" || rule == "s") && r.answer == no_solution() &&
        !(check_mode == 2 && s.kl_new != 1))
        return "the equation must have a solution (answer flag \"" + rule + "\")";
    return {};
}

} // namespace varitask
