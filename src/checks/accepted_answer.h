#pragma once

#include "variants/option_mode.h"

#include <string>

namespace varitask::checks {

/// What the builder accepted for one task.
struct AcceptedAnswer {
    std::string answer_rule; ///< "p", "b", "m", "s", or another flag (a root)
    std::string precision;   ///< "n" (cut to 5 decimals), "c" (whole), a digit d (at most d decimals)
    OptionMode option_mode =
        OptionMode::one_letter; ///< 0 one key letter, 1 two letters (the second answer too), 2 no options
    std::string answer; ///< " 3", "-1.5", " .66666", "нет решения", "любое число" (windows-1251)
    std::string second_answer; ///< the other root, or empty
    bool restricted = false;   ///< the task has a restriction line, which may drop roots
};

} // namespace varitask::checks
