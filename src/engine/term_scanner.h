#pragma once

#include "engine/kv_run.h"

namespace varitask::detail {

/// The group a term at position p stands in: walking back, ")" or "=" (or the start) means no
/// group; a "(" right after ")" opens the second factor of a product (partner = group).
void group_scan(const WorkTemplate &tpl, std::size_t p, TermRow &row);

/// What ends the group of a term at position p: a closer of its side (")+", ")-", and ")=" on
/// the left, ") " on the right) gives 1, ")^k" gives k, ")(" gives 1 and makes the term a
/// first factor (partner = n(p) + 1); "(" or "=" first, or the end, gives 0.
void closing_scan(const WorkTemplate &tpl, std::size_t p, TermRow &row);

/// The x^2 pass, the x pass and the constant pass, in this order; each draws the letters it
/// meets and appends them to coef_A2, coef_A1, coef_A0.
void sq_pass(KvRun &run);
void x_pass(KvRun &run);
void const_pass(KvRun &run);

inline void term_scan(KvRun &run) {
    sq_pass(run);
    x_pass(run);
    const_pass(run);
}

} // namespace varitask::detail
