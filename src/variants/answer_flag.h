#pragma once

#include "variants/option_mode.h"

#include <string>

namespace varitask {

/// What the answer asks for: one value, both roots of an equation (the second one keyed too), or
/// the pairs of a system's roots.
enum class AnswerForm { value, both_roots, pairs };

/// What the answer flag of a type line (column 15) tells the builder.
struct FlagMeaning {
    std::string answer_rule; ///< "b" the larger root, "p" the larger and positive, "m", "s", "v" ...
    OptionMode option_mode =
        OptionMode::one_letter; ///< 0 one key letter, 1 two (both roots), 2 no option list
    float kl_sXY = 0;           ///< 1: the answer is the pairs of a system's roots
    AnswerForm form = AnswerForm::value;
    bool exact = false; ///< "v": the roots in exact form (a fraction, a square root)
};

/// "d" the larger root and the other one (two letters), "x" the same with the answer positive,
/// "z" and "e" the positive or larger root without options, "B" the pairs of a system; any other
/// flag is the answer rule itself with one letter.
FlagMeaning answer_flag(const std::string &flag);

} // namespace varitask
