#pragma once

#include "engine/kv_run.h"

namespace varitask::detail {

/// Multiplies out the term tables into kof2·x² + kof1·x + kof0 of (left side minus right
/// side): free terms as they stand, a group by its multiplier, a squared group, a product of
/// two groups; every part of degree above 2 is dropped.
void expand(KvRun &run);

} // namespace varitask::detail
