#pragma once

#include "variants/variant.h"

#include <cstddef>
#include <vector>

namespace varitask {

/// The options the key entry names by letter ("A" .. "J"), as 0-based indexes in key order;
/// empty when the key names none (a key of option texts, or a letter beyond the options).
std::vector<std::size_t> keyed_options(const VariantTask &task);

/// What the pupil sees as the right answer: the keyed options joined by "; ", or, where there is
/// no option list, the answer the question asks ("-8", "8; -3", "(3; 4)", "нет решения"); without
/// a keyed option, the answer.
Content answer_content(const VariantTask &task);

} // namespace varitask
