#pragma once

// What the tests of the answer checks share: an accepted answer in one call, the answer words,
// and a case of a shown system.

#include "checks/accepted_answer.h"

#include "core/cp1251.h"

#include <string>

namespace varitask::checks::cases {

inline AcceptedAnswer ans(const char *rule, const char *precision, const std::string &answer,
                          const std::string &second = "", int option_mode = 0, bool restricted = false) {
    AcceptedAnswer a;
    a.answer_rule = rule;
    a.precision = precision;
    a.answer = answer;
    a.second_answer = second;
    a.option_mode = static_cast<OptionMode>(option_mode); // 0 one letter, 1 two, 2 no options
    a.restricted = restricted;
    return a;
}

inline const std::string no_solution = cp("нет решения");
inline const std::string any_number = cp("любое число");

/// A shown system and its answer; `fault` is nullptr when accepted, else a part of the message.
struct SystemCase {
    const char *what;
    std::string html;
    AcceptedAnswer answer;
    const char *fault;
};

} // namespace varitask::checks::cases
