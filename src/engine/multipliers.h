#pragma once

#include "engine/kv_run.h"

namespace varitask::detail {

/// Records what stands in front of each group's "(" after a sign character: a letter (drawn,
/// appended to coef_As), a number or nothing (1), with x or x^2 written before the "(".
void multiplier_pass(KvRun &run);

/// Reads the placeholder references A0k, A1k, A2k, Ask: terms go to the term tables, a
/// reference before "(" or "x(" to the multiplier table, each with the entry's value as it
/// stands now (drawn in this run, or left from before it while kl_new is set).
void placeholder_pass(KvRun &run);

} // namespace varitask::detail
