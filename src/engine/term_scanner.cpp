#include "engine/term_scanner.h"

#include "core/number.h"

#include <optional>
#include <vector>

namespace varitask::detail {
namespace {

bool on_left(const KvRun &run, std::size_t p) {
    return run.tpl.on_left(p);
}

/// Where the walk back from a number before an x ends: for every position q, the last position
/// at or before q that holds a sign of the left side (" +(-") or of the right side ("+(=-"), and
/// the last "A". Made once per pass, so every x costs the same however long its term is.
class WalkBack {
public:
    explicit WalkBack(const WorkTemplate &tpl)
        : stop_left_(tpl.len() + 1, 0), stop_right_(tpl.len() + 1, 0), last_a_(tpl.len() + 1, 0) {
        for (std::size_t q = 1; q <= tpl.len(); ++q) {
            char c = tpl.at(q);
            stop_left_[q] = is_one_of(c, " +(-") ? q : stop_left_[q - 1];
            stop_right_[q] = is_one_of(c, "+(=-") ? q : stop_right_[q - 1];
            last_a_[q] = c == 'A' ? q : last_a_[q - 1];
        }
    }

    /// The sign position the walk back from q stops at (0: the start of the text).
    std::size_t stop(std::size_t q, bool left) const { return (left ? stop_left_ : stop_right_)[q]; }
    /// True when an "A" stands after the stop and at or before q: a placeholder term.
    bool placeholder(std::size_t q, bool left) const { return last_a_[q] > stop(q, left); }

private:
    std::vector<std::size_t> stop_left_, stop_right_, last_a_;
};

/// The coefficient of the x^2 or x term whose "x" is at p, by the character before it; empty
/// for a placeholder term, which the placeholder pass records.
std::optional<double> coefficient(KvRun &run, const WalkBack &walk, std::size_t p, int degree) {
    const WorkTemplate &tpl = run.tpl;
    bool left = on_left(run, p);
    char c = tpl.at(p - 1);
    if (p == 2) // the template begins with the x
        return 1.0;
    if (is_letter(c)) {
        double value = draw_value(run.ranges, c, *run.draws);
        run.append(degree, value);
        return value;
    }
    if (is_one_of(c, left ? "+(" : "+=("))
        return 1.0;
    if (c == '-')
        return -1.0;
    // A number stands before the x: walk back to its sign or to the start of the term.
    if (walk.placeholder(p - 1, left))
        return std::nullopt;
    std::size_t q = walk.stop(p - 1, left);
    double value = text_to_number(tpl.slice(q + 1, p - 1));
    return tpl.at(q) == '-' ? -value : value;
}

/// Records the term whose "x" is at p in the table of `degree`, unless it is a placeholder term.
/// The group scans walk the template, so they run only for a term that is recorded.
void record_x_term(KvRun &run, const WalkBack &walk, std::size_t p, int degree) {
    std::optional<double> value = coefficient(run, walk, p, degree);
    if (!value)
        return;
    TermRow row;
    group_scan(run.tpl, p, row);
    closing_scan(run.tpl, p, row);
    row.value = *value;
    run.add_term(degree, on_left(run, p), row);
}

} // namespace

void group_scan(const WorkTemplate &tpl, std::size_t p, TermRow &row) {
    for (std::size_t q = p; q >= 1; --q) {
        char c = tpl.at(q);
        if (q == 1 || c == ')' || c == '=') {
            row.group = 0;
            return;
        }
        if (c == '(') {
            row.group = tpl.n(p);
            if (tpl.at(q - 1) == ')') // the second factor of a product
                row.partner = tpl.n(p);
            return;
        }
    }
}

void closing_scan(const WorkTemplate &tpl, std::size_t p, TermRow &row) {
    std::string_view closers = tpl.on_left(p) ? "+=-" : "+ -";
    for (std::size_t q = p; q <= tpl.len(); ++q) {
        char c = tpl.at(q);
        if (q == tpl.len() || c == '(' || c == '=') {
            row.closing = 0;
            return;
        }
        if (c != ')')
            continue;
        char after = tpl.at(q + 1);
        if (is_one_of(after, closers)) {
            row.closing = 1;
            return;
        }
        if (after == '^') {
            row.closing = static_cast<int>(text_to_number(tpl.slice(q + 2, q + 2)));
            return;
        }
        if (after == '(') { // the first factor of a product
            row.closing = 1;
            row.partner = tpl.n(p) + 1;
            return;
        }
    }
}

void sq_pass(KvRun &run) {
    const WorkTemplate &tpl = run.tpl;
    const WalkBack walk(tpl);
    for (std::size_t at = tpl.text().find("x^2"); at != std::string::npos;
         at = tpl.text().find("x^2", at + 1)) {
        std::size_t p = at + 1;
        if (tpl.at(p + 3) == '(') // ax^2( multiplies the group that follows
            continue;
        record_x_term(run, walk, p, 2);
    }
}

void x_pass(KvRun &run) {
    const WorkTemplate &tpl = run.tpl;
    const WalkBack walk(tpl);
    for (std::size_t at = tpl.text().find('x'); at != std::string::npos; at = tpl.text().find('x', at + 1)) {
        std::size_t p = at + 1;
        if (tpl.at(p + 1) == '^' || tpl.at(p + 1) == '(') // x^2, or x( before a group
            continue;
        record_x_term(run, walk, p, 1);
    }
}

void const_pass(KvRun &run) {
    const WorkTemplate &tpl = run.tpl;
    std::size_t last = tpl.len() - 1;
    for (std::size_t p = 2; p <= last; ++p) {
        bool left = on_left(run, p);
        char prev = tpl.at(p - 1);
        char c = tpl.at(p);
        TermRow row;
        if (is_number_char(c) && is_one_of(prev, left ? " +(-" : "=+(-")) {
            std::size_t q = p;
            while (q <= last && is_number_char(tpl.at(q)))
                ++q;
            if (tpl.at(q) == 'x' || tpl.at(q) == '(') // a coefficient or a multiplier
                continue;
            double value = text_to_number(tpl.slice(p, q - 1));
            row.value = prev == '-' ? -value : value;
        } else if (is_letter(c) && is_one_of(prev, left ? " +(" : "=+(") && tpl.at(p + 1) != 'x' &&
                   tpl.at(p + 1) != '(') {
            // A letter after "-" is no constant: the letter's own range gives its sign.
            row.value = draw_value(run.ranges, c, *run.draws);
            run.append(0, row.value);
        } else {
            continue;
        }
        group_scan(tpl, p, row);
        closing_scan(tpl, p, row);
        run.add_term(0, left, row);
    }
}

} // namespace varitask::detail
