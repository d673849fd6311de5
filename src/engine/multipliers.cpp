#include "engine/multipliers.h"

#include "core/number.h"

namespace varitask::detail {
namespace {

/// The power of x written between position q and the "(" of the group: "(" 0, "x(" 1,
/// "x^2(" 2; -1 when no group follows.
int power_before_group(const WorkTemplate &tpl, std::size_t q) {
    if (tpl.starts(q, "("))
        return 0;
    if (tpl.starts(q, "x("))
        return 1;
    if (tpl.starts(q, "x^2("))
        return 2;
    return -1;
}

// The placeholder pass looks at the template with twelve spaces appended and uses its own
// group scan: a blank also ends the walk back, so "( A01x" stands in no group.
void placeholder_group_scan(const WorkTemplate &tpl, std::size_t p, TermRow &row) {
    for (std::size_t q = p; q >= 1; --q) {
        char c = tpl.at(q);
        if (q == 1 || c == ')' || c == '=' || c == ' ')
            return;
        if (c == '(') {
            row.group = tpl.n(p);
            if (tpl.at(q - 1) == ')')
                row.partner = tpl.n(p);
            return;
        }
    }
}

// ... and its own closing scan, with the same closers on both sides.
void placeholder_closing_scan(const WorkTemplate &tpl, std::size_t p, TermRow &row) {
    for (std::size_t q = p; q <= tpl.len(); ++q) {
        char c = tpl.at(q);
        if (q == tpl.len() || c == '(' || c == '=')
            return;
        if (c != ')')
            continue;
        char after = tpl.at(q + 1);
        if (is_one_of(after, "+=- ")) {
            row.closing = 1;
            return;
        }
        if (after == '^') {
            row.closing = static_cast<int>(text_to_number(tpl.slice(q + 2, q + 2)));
            return;
        }
        if (after == '(') {
            row.closing = 1;
            row.partner = tpl.n(p) + 1;
            return;
        }
    }
}

/// The entry a reference "A0k", "A1k", "A2k", "Ask" names.
double referenced_value(const CoefTables &coef, char table, char digit) {
    auto k = static_cast<std::size_t>(digit - '0');
    switch (table) {
    case '0':
        return coef.coef_A0[k];
    case '1':
        return coef.coef_A1[k];
    case '2':
        return coef.coef_A2[k];
    default:
        return static_cast<double>(coef.coef_As[k]);
    }
}

} // namespace

void multiplier_pass(KvRun &run) {
    const WorkTemplate &tpl = run.tpl;
    std::size_t last = tpl.len() - 1;
    std::size_t p = 1;
    while (p < last) { // at p = Len - 1 there is nothing after the sign to collect
        char sign = tpl.at(p);
        if (!is_one_of(sign, " +=-")) {
            ++p;
            continue;
        }
        std::size_t q = p + 1;
        while (q < last && is_number_char(tpl.at(q)))
            ++q;
        std::string_view digits = tpl.slice(p + 1, q - 1);
        MultRow row;
        int power = -1;
        char letter = tpl.at(q);
        if (digits.empty() && is_letter(letter) && (power = power_before_group(tpl, q + 1)) >= 0) {
            // The letter's own range gives its sign; the sign before it is not applied.
            row.value = static_cast<float>(draw_value(run.ranges, letter, *run.draws));
            run.append_As(row.value);
        } else if ((power = power_before_group(tpl, q)) >= 0) {
            double value = digits.empty() ? 1.0 : text_to_number(digits);
            row.value = static_cast<float>(sign == '-' ? -value : value);
        } else {
            ++p;
            continue;
        }
        row.power = power;
        row.group = tpl.n(p) + 1;
        run.add_mult(row);
        p += 5; // the four positions after the sign are not examined
    }
}

void placeholder_pass(KvRun &run) {
    const WorkTemplate tpl(run.template_text, 12);
    std::size_t len = run.tpl.len();
    for (std::size_t p = 1; p <= len + 1; ++p) {
        char table = tpl.at(p + 1);
        char digit = tpl.at(p + 2);
        if (tpl.at(p) != 'A' || !is_one_of(table, "012s") || !is_digit(digit))
            continue;
        double value = referenced_value(run.coef, table, digit);
        char c3 = tpl.at(p + 3), c4 = tpl.at(p + 4);
        int degree = -1;
        if (c3 == 'x' && c4 == '^')
            degree = 2;
        else if (c3 == 'x' && is_one_of(c4, " )=+-"))
            degree = 1;
        else if (is_one_of(c3, " )=+-"))
            degree = 0;
        if (degree >= 0) {
            TermRow row;
            placeholder_group_scan(tpl, p, row);
            placeholder_closing_scan(tpl, p, row);
            row.value = value;
            run.add_term(degree, run.tpl.on_left(p), row);
        } else if (c3 == '(' || (c3 == 'x' && c4 == '(')) {
            run.add_mult({static_cast<float>(value), tpl.n(p) + 1, c3 == 'x' ? 1 : 0});
        }
    }
}

} // namespace varitask::detail
