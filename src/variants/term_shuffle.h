#pragma once

#include "core/random_stream.h"

#include <string>

namespace varitask {

/// The term shuffle of a template with the shuffle flag "s": the terms (split at "+", "-", blanks
/// and the relation sign, outside parentheses) are swapped ten times at random and the relation
/// sign goes in front of a randomly drawn term. The separators are not kept: a template meant for
/// shuffling joins its terms with "+" and carries its signs in the drawn values.
std::string term_shuffle(const std::string &text, RandomStream &draws);

} // namespace varitask
