#pragma once

// The x^2 and x passes of the term scanner as they were before they were made linear in the
// length of the template, kept word for word as reference models: the tests compare the scanner
// with them on many random templates. (Each x term once walked back over its whole term, and
// every x ran the group scans over the template before it knew whether the term is recorded.)

#include "core/number.h"
#include "engine/kv_run.h"
#include "engine/term_scanner.h"

#include <optional>

namespace varitask::reference {
using namespace varitask::detail;

inline bool on_left(const KvRun &run, std::size_t p) {
    return run.tpl.on_left(p);
}

/// The coefficient of the x^2 or x term whose "x" is at p, by the character before it; empty
/// for a placeholder term, which the placeholder pass records.
inline std::optional<double> coefficient(KvRun &run, std::size_t p, int degree) {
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
    std::string_view stops = left ? " +(-" : "+(=-";
    std::size_t q = p - 1;
    while (q >= 1 && !is_one_of(tpl.at(q), stops)) {
        if (tpl.at(q) == 'A')
            return std::nullopt;
        --q;
    }
    double value = text_to_number(tpl.slice(q + 1, p - 1));
    return tpl.at(q) == '-' ? -value : value;
}

/// Records the term whose "x" is at p in the table of `degree`, unless it is a placeholder term.
inline void record_x_term(KvRun &run, std::size_t p, int degree) {
    TermRow row;
    group_scan(run.tpl, p, row);
    closing_scan(run.tpl, p, row);
    std::optional<double> value = coefficient(run, p, degree);
    if (!value)
        return;
    row.value = *value;
    run.add_term(degree, on_left(run, p), row);
}

inline void sq_pass(KvRun &run) {
    const WorkTemplate &tpl = run.tpl;
    for (std::size_t at = tpl.text().find("x^2"); at != std::string::npos;
         at = tpl.text().find("x^2", at + 1)) {
        std::size_t p = at + 1;
        if (tpl.at(p + 3) == '(') // ax^2( multiplies the group that follows
            continue;
        record_x_term(run, p, 2);
    }
}

inline void x_pass(KvRun &run) {
    const WorkTemplate &tpl = run.tpl;
    for (std::size_t at = tpl.text().find('x'); at != std::string::npos; at = tpl.text().find('x', at + 1)) {
        std::size_t p = at + 1;
        if (tpl.at(p + 1) == '^' || tpl.at(p + 1) == '(') // x^2, or x( before a group
            continue;
        record_x_term(run, p, 1);
    }
}

/// The three passes as they were.
inline void term_scan(KvRun &run) {
    reference::sq_pass(run);
    reference::x_pass(run);
    const_pass(run);
}

} // namespace varitask::reference
