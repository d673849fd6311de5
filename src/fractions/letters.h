#pragma once

#include "engine/param_line.h"

#include <string>
#include <string_view>

namespace varitask {

/// A numerator or denominator with its coefficient letters replaced by values drawn from
/// `ranges`, one fresh draw for every occurrence, each written as number text: a, c and f as
/// drawn; b and d carry their own sign, so the two characters before them (the "+ " written in
/// front) give way to "-" and the magnitude; g as drawn, except in a numerator after "t" ("tg"
/// stays). Every other character, e included, stays.
std::string replace_letters(std::string_view text, const LetterRanges &ranges, bool in_numerator,
                            RandomStream &draws);

} // namespace varitask
